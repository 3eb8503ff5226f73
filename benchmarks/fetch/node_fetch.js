// Reads every row of a query with Trino's Node client and prints "rows checksum seconds", the checksum folded
// as bench_fetch folds it. Usage: node node_fetch.js SERVER-URL SQL
'use strict';

const path = require('path');

// The client names its user after the environment's USER, read when it is loaded.
process.env.USER = process.env.USER || 'bench';
const { Trino } = require(path.join(__dirname, '../../testserver/tests/node/node_modules/trino-client'));

function dateSum(text) {
  const [y, m, d] = text.slice(0, 10).split('-').map(Number);
  return y * 10000 + m * 100 + d;
}

async function main() {
  const [server, sql] = process.argv.slice(2);
  const trino = Trino.create({ server, catalog: 'tpch', schema: 'gen' });
  const start = process.hrtime.bigint();
  let rows = 0;
  let sum = 0;
  const iter = await trino.query(sql);
  for await (const page of iter) {
    if (page.error) throw new Error(page.error.message);
    for (const row of page.data || []) {
      rows += 1;
      row.forEach((cell, column) => {
        if (cell === null) { sum += 1; return; }
        if (typeof cell === 'boolean') { sum += cell ? 1 : 0; return; }
        if (column === 2) { sum += Math.trunc(cell * 4); return; }
        if (typeof cell === 'number') { sum += cell; return; }
        if (column === 3) {
          const cents = Number(cell.replace(/[^0-9]/g, ''));
          sum += cell.startsWith('-') ? -cents : cents;
        } else if (column === 5) {
          sum += dateSum(cell);
        } else if (column === 6) {
          const [h, mi, s] = cell.slice(11, 19).split(':').map(Number);
          sum += dateSum(cell) + ((h * 60 + mi) * 60 + s) * 1000 + Number(cell.slice(20, 23));
        } else {
          sum += Buffer.byteLength(cell, 'utf8');
        }
      });
    }
  }
  const seconds = Number(process.hrtime.bigint() - start) / 1e9;
  process.stdout.write(`${rows} ${sum} ${seconds}\n`);
}

main().catch((error) => { console.error(error.message); process.exit(1); });
