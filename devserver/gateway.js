'use strict';
// The push gateway: where kept pushes can be read. The phones' device gateway joins it later,
// on the same port, so the app needs only one push URL.

const express = require('express');

function createGateway(kept) {
  const app = express();
  app.disable('x-powered-by');
  app.get('/health', (req, res) => res.json({ status: 'ok' }));
  app.get('/pushes', (req, res) => res.json(kept.list()));
  app.delete('/pushes', (req, res) => {
    kept.clear();
    res.json({ cleared: true });
  });
  return app;
}

module.exports = { createGateway };
