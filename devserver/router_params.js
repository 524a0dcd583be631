'use strict';
// Parse Server 9.10 routes the requests inside a batch by reading the params that a router layer
// kept after match(); router 2.3 (which express 5.2 brings) returns them instead and keeps none,
// so every batch ends in an internal error. Keeping them on the layer again restores the batch;
// nothing else reads them there, and the router reads them right after the match, on one thread.
const Layer = require('router/lib/layer');

function keepMatchedParams() {
  const match = Layer.prototype.match;
  if (match.keepsParams) return;
  const keeping = function (path) {
    const found = match.call(this, path);
    if (found && typeof found === 'object') this.params = found.params;
    return found;
  };
  keeping.keepsParams = true;
  Layer.prototype.match = keeping;
}

module.exports = { keepMatchedParams };
