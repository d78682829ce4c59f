// What the stand-in host reads of a page cannot crash it: Chromium's renderer crashes when it writes out the HTML of a
// tree about 74,700 levels deep, and the host's agent leaves out the HTML of a tree more than 16,384 levels deep.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';

const LIMIT = 16_384;

// Nested elements below each of these, built by script: the HTML parser nests no deeper than 512.
const page = (levels) => `<title>Deep</title><p hidden id="para">Text</p><div hidden id="at"></div><div hidden id="over"></div>
  <template id="inside"></template>
  <script>
    const nest = (node, count) => { for (let i = 0; i < count; ++i) node = node.appendChild(document.createElement('i')) };
    nest(at, ${levels.at}); nest(over, ${levels.over}); nest(inside.content, ${levels.over}); nest(para, ${levels.over})
  </script>`;

test('the inner and outer HTML of a tree deeper than the limit are left out, with one trace for the page', async () => {
  const session = await Session.start({ kind: 1 });
  try {
    const ask = async (operation, ...args) =>
      JSON.parse(await session.evaluate((name, list) => hexpaneAgent(name, list), operation, args));
    const html = async (id, property) => ask('property', property, (await ask('byId', id)).node);

    await session.visit('http://deep.test/', { html: page({ at: LIMIT, over: LIMIT + 1 }) });
    assert.equal((await html('at', 'innerHTML')).length, '<i></i>'.length * LIMIT);
    assert.match(await html('at', 'outerHTML'), /^<div hidden="" id="at"><i><i>/);
    for (const id of ['over', 'inside']) {
      for (const property of ['innerHTML', 'outerHTML']) assert.equal(await html(id, property), '', `${id} ${property}`);
    }
    // Texts that go with a snapshot, and what is above a deep tree.
    assert.equal((await ask('byId', 'para')).innerHTML, '');
    assert.equal((await ask('byTagName', 'p'))[0].innerHTML, '');
    assert.equal(await ask('property', 'innerHTML', (await ask('element', 'body')).node), '');
    assert.equal((await ask('all')).find(({ tag }) => tag === 'P').innerHTML, '');
    assert.equal(await html('over', 'innerText'), '');
    assert.deepEqual(session.traces, ['http://deep.test/: a tree of more than 16384 levels; its HTML is left out']);

    // Up to the limit all is read, by the walk of kind 1 too, and nothing is traced: the body has the limit below it.
    const levels = LIMIT - 1;
    await session.visit('http://deep.test/less', { html: page({ at: levels, over: levels }) });
    assert.equal((await html('over', 'innerHTML')).length, '<i></i>'.length * levels);
    assert.equal((await html('inside', 'innerHTML')).length, '<i></i>'.length * levels);
    assert.equal((await ask('byId', 'para')).innerHTML, `Text${'<i>'.repeat(levels)}${'</i>'.repeat(levels)}`);
    assert.match(await ask('property', 'innerHTML', (await ask('element', 'body')).node), /<i><i>/);
    assert.equal(session.traces.length, 1);
  } finally {
    await session.close();
  }
});

for (const kind of [1, 2]) {
  test(`kind ${kind} judges a page deeper than Chromium can write out`, async () => {
    const session = await Session.start({ kind });
    try {
      const html = `<title>Deep</title><div hidden id="d"></div>
        <script>let node = d; for (let i = 0; i < 100000; ++i) node = node.appendChild(document.createElement('div'))</script>`;
      const { statuses } = await session.visit('http://deep.test/', { html });
      const { level, id } = engineStatuses(statuses).at(-1);
      assert.deepEqual({ level, id }, { level: 50, id: 1 });
      assert.equal(session.traces.length, 1);
      assert.equal(await session.evaluate(() => document.title), 'Deep');
    } finally {
      await session.close();
    }
  });
}
