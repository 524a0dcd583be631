'use strict';
// The push gateway: kept pushes for tests, and the device API through which phones register
// and long-poll for their notifications, on one port so the app needs only one push URL.

const express = require('express');
const { clampWait } = require('./devices');
const { handOver } = require('./push_adapter');
const { sameKey } = require('./same_key');

const PLATFORMS = new Set(['ios', 'android']);
const MAX_DEVICE_ID = 200;

// masterKey guards the deliveries of other Parse Server processes: anyone else could make any
// phone show any text.
function createGateway(kept, devices, { masterKey } = {}) {
  const app = express();
  app.disable('x-powered-by');
  app.disable('etag');
  app.get('/health', (req, res) => res.json({ status: 'ok' }));
  app.get('/pushes', (req, res) => res.json(kept.list()));
  app.delete('/pushes', (req, res) => {
    kept.clear();
    res.json({ cleared: true });
  });

  app.post('/deliveries', express.json({ limit: '1mb' }), (req, res) => {
    if (!masterKey || !sameKey(req.get('X-Parse-Master-Key'), masterKey)) {
      return res.status(403).json({ error: 'deliveries need the master key' });
    }
    const push = req.body || {};
    if (!push.kept || typeof push.kept !== 'object' || !Array.isArray(push.deliveries)) {
      return res.status(400).json({ error: 'expected {"kept": {...}, "deliveries": [...]}' });
    }
    handOver(push, kept, devices);
    return res.json({ delivered: push.deliveries.length });
  });

  app.post('/devices', express.json(), (req, res) => {
    const { platform, deviceId } = req.body || {};
    if (!PLATFORMS.has(platform)) return res.status(400).json({ error: 'platform must be "ios" or "android"' });
    if (typeof deviceId !== 'string' || deviceId === '' || deviceId.length > MAX_DEVICE_ID) {
      return res.status(400).json({ error: `deviceId must be a text of 1 to ${MAX_DEVICE_ID} characters` });
    }
    return res.json(devices.register(platform, deviceId));
  });

  app.get('/devices/:token/notifications', (req, res) => {
    const after = req.query.after === undefined ? 0 : Number(req.query.after);
    const wait = clampWait(req.query.wait);
    if (!Number.isSafeInteger(after) || after < 0) return res.status(400).json({ error: 'after must be a whole number' });
    if (wait === null) return res.status(400).json({ error: 'wait must be a whole number of milliseconds' });
    const drop = devices.poll(req.params.token, after, wait, items => {
      if (!res.writableEnded) res.json(items);
    });
    res.on('close', drop);
    return undefined;
  });

  app.use((err, req, res, next) => {
    void next;
    res.status(err.status || 500).json({ error: err.message });
  });
  return app;
}

module.exports = { createGateway };
