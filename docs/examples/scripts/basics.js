// Run with: zqx-js docs/examples/scripts/basics.js
// Timers take the delay first: setTimeout(ms, function[, this]).
var ticks = 0;
var id = setInterval(100, function () {
    ticks += 1;
    if (ticks == 3) {
        clearInterval(id);
        DBOut("three ticks");
        exitApp(); // ends zqx-js once this pass is done
    }
});
// Data to text and back: fromJSON reads literal data only.
var saved = toJSON({ level: 2, coins: [1, 5] });
var back = fromJSON(saved);
// A repeatable random sequence.
var dice = new ZQXRandom(7);
DBOut("saved ", saved, ", level ", back.level, ", first roll ", dice.getValue() % 6 + 1);
back.level;
