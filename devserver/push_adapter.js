'use strict';
// Stands in for APNs/FCM: nothing leaves the machine. Every push is kept so tests can see whom it
// reached and with what, and handed to the gateway's devices by installation token. Each device
// counts as delivered, so push status is normal.

const { CLIENT_PUSH_KEY } = require('./request_rewrite');

// What one push leaves behind: the kept record of whom it reached, and per device the payload as
// a phone gets it (with "Increment" Parse Server has already resolved this device's badge).
function describePush(body, installations, pushStatusId) {
  const client = body[CLIENT_PUSH_KEY] || {};
  const reached = installations.map(i => ({
    objectId: i.objectId,
    deviceToken: i.deviceToken,
    deviceType: i.deviceType,
    channels: i.channels || [],
    badge: body.data ? body.data.badge : undefined,
  }));
  return {
    kept: {
      pushStatusId,
      where: client.where !== undefined ? client.where : body.where,
      channels: client.channels,
      data: client.data !== undefined ? client.data : body.data,
      installations: reached,
    },
    deliveries: installations.filter(i => i.deviceToken).map(i => ({ token: i.deviceToken, data: body.data })),
  };
}

// The gateway's side: keeps the push and queues it for the phones.
function handOver(push, kept, devices) {
  kept.add(push.kept);
  for (const d of push.deliveries) devices.deliver(d.token, d.data);
}

class KeepingPushAdapter {
  // hand(push) takes a describePush result where the gateway lives: in this process, or over
  // HTTP for a Parse Server process of its own.
  constructor(hand) {
    this.hand = hand;
  }

  getValidPushTypes() {
    return ['ios', 'android'];
  }

  // A push that cannot be handed over counts as not transmitted: a rejection here would escape
  // Parse Server's push queue as an uncaught error and end the whole process.
  async send(body, installations, pushStatusId) {
    let transmitted = true;
    try {
      await this.hand(describePush(body, installations, pushStatusId));
    } catch (err) {
      transmitted = false;
      process.stderr.write(`${new Date().toISOString()} push not handed to the gateway: ${err.message}\n`);
    }
    return installations.map(i => ({
      device: { deviceToken: i.deviceToken, deviceType: i.deviceType },
      transmitted,
    }));
  }
}

// A Parse Server beside the one that holds the gateway hands its pushes to the gateway's
// deliveries endpoint, so a phone hears a push whichever server took the request.
function forwardTo(gatewayUrl, masterKey) {
  return async push => {
    const res = await fetch(`${gatewayUrl}deliveries`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Parse-Master-Key': masterKey },
      body: JSON.stringify(push),
      signal: AbortSignal.timeout(10000),
    });
    if (!res.ok) throw new Error(`gateway answered HTTP ${res.status} to a delivery`);
  };
}

module.exports = { KeepingPushAdapter, describePush, handOver, forwardTo };
