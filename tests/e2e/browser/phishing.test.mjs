// The phishing engine on real pages. What needs no browser is tested in C++.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { samples } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';
import { engineStatuses } from '../../../standins/host/driver/statuses.mjs';

const BANK = 'https://www.northmoorbank.test/login.html';
const IMITATION = 'http://northmoorbank.secure-signin.example/account/verify.html';
const HARMLESS = 'https://www.dunnowick-allotments.example/join.html';
const imitationHtml = fs.readFileSync(path.join(samples, 'sites', IMITATION.replace('http://', '')), 'utf8');

const TRUSTED = { level: 50, id: 0 };
const NOT_PHISHING = { level: 50, id: 1 };
const SUSPECTED = { level: 600, id: 3 };
const KNOWN = { level: 700, id: 9 };

/** The engine's last word on a page. On the way there the level must never have fallen. */
async function verdictOf(session, url, html) {
  const statuses = engineStatuses((await session.visit(url, { html })).statuses);
  assert.deepEqual(statuses[0], { type: 1, source: 1, level: 50, flag: 0, id: 2 });
  const levels = statuses.map(({ level }) => level);
  assert.deepEqual(levels, [...levels].sort((a, b) => a - b));
  const { level, id } = statuses.at(-1);
  return { level, id };
}

async function withSession(options, body) {
  const session = await Session.start(options);
  try {
    await body(session);
  } finally {
    await session.close();
  }
}

const inBody = (html, addition) => html.replace(/<body[^>]*>/i, (tag) => tag + addition);

// Title, URL, verdict, and the HTML unless the samples have it.
const WITHOUT_SERVER = [
  ['a block-listed host', 'http://prize-claims.test/index.html', KNOWN],
  ['the same with a long query', `http://prize-claims.test/index.html?q=${'x'.repeat(10_000)}`, KNOWN],
  ['the same behind a user name', 'http://www.northmoorbank.test@prize-claims.test/index.html', KNOWN],
  ['the same in a frame', 'http://wrapper.test/', KNOWN, '<iframe src="http://prize-claims.test/"></iframe>'],
  ["the brand's own page", BANK, TRUSTED],
  ['a harmless page', HARMLESS, NOT_PHISHING],
  ['a harmless page of frames', 'http://www.harbour-tides.example/index.html', NOT_PHISHING],
  ['an empty page', 'http://empty.test/', NOT_PHISHING, ''],
  ['the imitation', IMITATION, SUSPECTED],
  ['the imitation in a frame, after one without a web URL', 'http://wrapper.test/2', SUSPECTED,
    `<iframe srcdoc="nothing"></iframe><iframe src="${IMITATION}"></iframe>`],
  ['the imitation with elements that hide members of the DOM', `${IMITATION}?hiding`, SUSPECTED,
    inBody(imitationHtml, '<img name="forms"><img name="body"><img name="title"><img name="createElement">')],
  ['the imitation with half a surrogate pair', `${IMITATION}?surrogate`, SUSPECTED,
    inBody(imitationHtml, '<script>document.title += "\\ud800"; document.body.append("\\udc00")</script>')],
  ['the imitation with a library that changes how arrays become JSON', `${IMITATION}?library`, SUSPECTED,
    inBody(imitationHtml, '<script>Array.prototype.toJSON = () => "spoilt"</script>')],
  ['the imitation, stopping its own loading', `${IMITATION}?stop`, SUSPECTED, `${imitationHtml}<script>stop()</script>`],
  ['a harmless page after them', HARMLESS, NOT_PHISHING],
];

// The same, with level/flag/id of each status: the page begins, each frame's URL is checked, then each frame's content.
const SEQUENCES = [
  ['a block-listed page', 'http://prize-claims.test/index.html', '50/0/2 700/0/9'],
  ["the brand's own page", BANK, '50/0/2 50/0/1 50/1/0'],
  ['an imitation without a rating', 'http://unrated.test/verify.html', '50/0/2 50/0/1 600/1/3', imitationHtml],
  // Its rating counts phishing threats, so a look-up goes ahead of the analysis, and comes back without an answer.
  ['the imitation', IMITATION, '50/0/2 50/0/1 50/1/1 600/1/3', imitationHtml],
  ['a page with a trusted frame', 'http://wrapper.test/3', '50/0/2 50/0/1 50/0/1 50/0/0 50/1/1',
    `<iframe src="${BANK}"></iframe>`],
  ['a page with a suspected frame', 'http://wrapper.test/4', '50/0/2 50/0/1 50/0/1 600/0/3',
    `<iframe src="${IMITATION}"></iframe>`],
  ['a page with a local frame', 'http://wrapper.test/5', '50/0/2 50/0/1 50/1/1', '<iframe srcdoc="x"></iframe>'],
];

for (const kind of [1, 2, 3]) {
  test(`kind ${kind}, with the lookup server down`, (t) =>
    withSession({ kind, services: { lookup: false } }, async (session) => {
      for (const [title, url, expected, html] of WITHOUT_SERVER) {
        await t.test(title, async () => assert.deepEqual(await verdictOf(session, url, html), expected));
      }

      for (const [title, url, expected, html] of SEQUENCES) {
        await t.test(`every status of ${title}`, async () => {
          const statuses = engineStatuses((await session.visit(url, { html })).statuses);
          assert.equal(statuses.map(({ level, flag, id }) => `${level}/${flag}/${id}`).join(' '), expected);
        });
      }

      await t.test('a page is complete once all its frames are answered, however large', async () => {
        const html = `${'<p>Row <b>of</b> text'.repeat(3000)}<iframe srcdoc="x"></iframe><iframe src="${HARMLESS}"></iframe>`;
        const { statuses } = await session.visit('http://large.test/', { html });
        assert.equal(engineStatuses(statuses).at(-1).flag, 1);
      });

      await t.test('a page that sends the browser on is followed', async () => {
        await session.visit('http://forward.test/', { html: '<a href="http://prize-claims.test/index.html">Go</a>' });
        await session.click('a');
        await session.page.waitForURL(/prize-claims/);
        await session.settle();
        assert.equal(engineStatuses(session.statuses).at(-1).level, 700);
      });
    }));

  test(`kind ${kind}: the server confirms the imitation`, () =>
    withSession({ kind, services: { ratings: false } }, async (session) => {
      assert.deepEqual(await verdictOf(session, HARMLESS), NOT_PHISHING);
      assert.deepEqual(await verdictOf(session, IMITATION), KNOWN);
      await session.services.lookup.waitForLine(/secure-signin/);
      assert.ok(session.services.lookup.lines.every((line) => line.startsWith(`check ${IMITATION} `)));
    }));
}

test('kind 3: a page that the host excludes is not collected', () =>
  withSession({ kind: 3, services: { lookup: false, ratings: false } }, async (session) => {
    await session.setUrlFlags(IMITATION, 0x800000);
    assert.equal((await verdictOf(session, IMITATION)).level, 50);
    assert.equal(await session.evaluate(() => typeof zpexGetDOM), 'undefined');
  }));
