// Run by the zqx-js runner test: globals, timers on both objects, errors.
// Every timer here fires in a pass fixed by its kind and creation order,
// however long the run takes.
DBOut('runner ', 'started');
var order = [];
setTimeout(0, function () { order.push('t0'); });
zqxEngine.setTimeout(0, function () { order.push('e0'); });
var iv = setInterval(0, function () {
    order.push('iv');
    clearInterval(iv);
});
setFrameout(1, function () { order.push('f1'); });
setFrameout(0, function () { order.push('f0'); });
setFrameout(3, function () {
    DBOut('order ', order.join(','));
    exitApp();
});
({sum: [1, 2, 3].reduce(function (a, b) { return a + b; }), json: fromJSON('{a: [1, 2]}')});
