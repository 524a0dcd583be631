'use strict';
// Functions the app's tests call to prove that cloud functions reach the server and back.

Parse.Cloud.define('hello', () => 'Hello from QMV devserver');

Parse.Cloud.define('echo', req => ({ echoed: req.params }));
