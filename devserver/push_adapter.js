'use strict';
// Stands in for APNs/FCM: nothing leaves the machine. Every push is kept so tests can see whom it
// reached and with what, and handed to the gateway's devices by installation token. Each device
// counts as delivered, so push status is normal.

const { CLIENT_PUSH_KEY } = require('./request_rewrite');

class KeepingPushAdapter {
  constructor(kept, devices) {
    this.kept = kept;
    this.devices = devices;
  }

  getValidPushTypes() {
    return ['ios', 'android'];
  }

  send(body, installations, pushStatusId) {
    const client = body[CLIENT_PUSH_KEY] || {};
    const reached = installations.map(i => ({
      objectId: i.objectId,
      deviceToken: i.deviceToken,
      deviceType: i.deviceType,
      channels: i.channels || [],
      // With "Increment" Parse Server resolves the number per device; that is what a phone shows.
      badge: body.data ? body.data.badge : undefined,
    }));
    this.kept.add({
      pushStatusId,
      where: client.where !== undefined ? client.where : body.where,
      channels: client.channels,
      data: client.data !== undefined ? client.data : body.data,
      installations: reached,
    });
    // The payload as a phone gets it: with "Increment" the badge is already this device's number.
    for (const i of installations) {
      if (i.deviceToken) this.devices.deliver(i.deviceToken, body.data);
    }
    return Promise.resolve(
      installations.map(i => ({
        device: { deviceToken: i.deviceToken, deviceType: i.deviceType },
        transmitted: true,
      })),
    );
  }
}

module.exports = { KeepingPushAdapter };
