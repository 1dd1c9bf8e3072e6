// Run by the zqx-js runner test: globals, timers on both objects, errors.
DBOut('runner ', 'started');
var order = [];
setTimeout(20, function () { order.push('t20'); });
zqxEngine.setTimeout(0, function () { order.push('t0'); });
var iv = setInterval(5, function () {
    order.push('iv');
    clearInterval(iv);
});
setFrameout(1, function () { order.push('f1'); });
setTimeout(40, function () {
    DBOut('order ', order.join(','));
    exitApp();
});
({sum: [1, 2, 3].reduce(function (a, b) { return a + b; }), json: fromJSON('{a: [1, 2]}')});
