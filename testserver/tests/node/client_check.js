// Runs steps with Trino's Node client and prints what the client got, as JSON on stdout.
// Input (stdin): {"server": url, "options": {...}, "steps": [{"op": "query"|"cancel"|"info", "sql": text}]}
// options: catalog, schema, session, extraHeaders, and auth: [user, password] for basic authentication.
'use strict';

const { Trino, BasicAuth } = require('trino-client');

async function query(trino, sql) {
  const out = { results: 0, rows: [] };
  try {
    const iter = await trino.query(sql);
    for await (const r of iter) {
      out.results += 1;
      out.id = r.id;
      if (r.columns) out.columns = r.columns.map((c) => ({ name: c.name, type: c.type }));
      if (r.data) out.rows.push(...r.data);
      out.state = r.stats && r.stats.state;
      for (const k of ['updateType', 'updateCount', 'error']) if (r[k] !== undefined) out[k] = r[k];
    }
  } catch (e) {
    out.httpStatus = e.response ? e.response.status : null;
    out.message = String(e.message);
  }
  return out;
}

async function cancel(trino, sql) {
  const iter = await trino.query(sql);
  const first = await iter.next();
  const id = first.value.id;
  await trino.cancel(id);
  const info = await trino.queryInfo(id);
  const after = await iter.next();
  return { id, rowsBefore: (first.value.data || []).length, state: info.state, query: info.query,
           error: after.value.error };
}

async function info(trino, sql) {
  const out = await query(trino, sql);
  const qi = await trino.queryInfo(out.id);
  return { id: out.id, state: qi.state, query: qi.query, queryId: qi.queryId,
           failureMessage: qi.failureInfo && qi.failureInfo.message };
}

async function main() {
  const chunks = [];
  for await (const c of process.stdin) chunks.push(c);
  const input = JSON.parse(Buffer.concat(chunks).toString('utf8'));
  const o = Object.assign({}, input.options || {});
  if (o.auth) o.auth = new BasicAuth(o.auth[0], o.auth[1]);
  const trino = Trino.create(Object.assign({ server: input.server }, o));
  const ops = { query, cancel, info };
  const results = [];
  for (const step of input.steps) results.push(await ops[step.op](trino, step.sql));
  process.stdout.write(JSON.stringify(results));
}

main().catch((e) => {
  process.stderr.write(String(e && e.stack ? e.stack : e) + '\n');
  process.exit(1);
});
