// The peer of bench/sky.sh: the same work done by the npm package
// astronomy-engine (MIT), timed in the same run. Its first argument is the
// folder where `npm install astronomy-engine` put node_modules.
//   almanac  10^4 instants of 2012-06-05, the geocentric apparent Sun and Venus
//            (right ascension and declination of date)
//   contacts the 2012 transit's geocentric contacts I and IV and greatest
//            transit (what its SearchTransit finds), 100 times
"use strict";
const path = require("path");
const Astronomy = require(path.join(process.argv[2], "node_modules", "astronomy-engine"));

function seconds(work) {
  const start = process.hrtime.bigint();
  const result = work();
  return [Number(process.hrtime.bigint() - start) / 1e9, result];
}

const geocentre = new Astronomy.Observer(0, 0, 0);
const day = Date.UTC(2012, 5, 5);
const [almanac, checksum] = seconds(() => {
  let sum = 0;
  for (let i = 0; i < 10000; ++i) {
    const t = Astronomy.MakeTime(new Date(day + i * 8640));
    sum += Astronomy.Equator(Astronomy.Body.Sun, t, geocentre, true, true).ra;
    sum += Astronomy.Equator(Astronomy.Body.Venus, t, geocentre, true, true).dec;
  }
  return sum;
});
const [contacts, transit] = seconds(() => {
  let found;
  for (let i = 0; i < 100; ++i) found = Astronomy.SearchTransit(Astronomy.Body.Venus, new Date(Date.UTC(2012, 5, 1)));
  return found;
});
console.log(`almanac  10^4 instants, Sun and Venus: ${almanac.toFixed(3)} s (checksum ${checksum.toFixed(3)})`);
console.log(`contacts of one transit: ${(contacts / 100 * 1000).toFixed(2)} ms ` +
            `(I ${transit.start.date.toISOString()}, IV ${transit.finish.date.toISOString()})`);
