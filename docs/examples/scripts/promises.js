// Run with: zqx-js docs/examples/scripts/promises.js
// Reactions run as the script entry that made them ready ends, before any timer.
Promise.resolve().then(function () { DBOut('b'); });
DBOut('a');
setTimeout(0, function () { DBOut('c'); });
// An async function goes on in the frame the timer settling its promise fires.
async function later() {
    await new Promise(function (r) { setTimeout(50, r); });
    DBOut('d: after the timer');
    exitApp();
}
later();
