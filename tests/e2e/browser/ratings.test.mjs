// Ratings and form protection of real pages.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Session } from '../../../standins/host/driver/session.mjs';
import { businessStatuses, formStatuses, safetyStatuses } from '../../../standins/host/driver/statuses.mjs';

const CARD_FORM = '<form><input name="cardnumber"><input type="hidden" name="password"><input type="email"></form>';

// Title, URL, what is expected, and the HTML unless the samples have it.
const PAGES = [
  ['a bank over https', 'https://www.northmoorbank.test/login.html', { safety: 200, business: 100, forms: [100, '3,7'] }],
  ['the bank over http', 'http://www.northmoorbank.test/login.html', { safety: 200, business: 100, forms: [600, '3,7'] }],
  ['a page without forms', 'https://www.northmoorbank.test/news', { safety: 200, business: 100 }, '<p>News'],
  ['a form in a frame', 'http://secure-signin.example/', { safety: 600, business: 50, forms: [600, '2,4'] },
    `<iframe srcdoc='${CARD_FORM}'></iframe>`],
  ['a form on a site that needs no protection', 'https://www.dunnowick-allotments.example/join.html', { safety: 100, business: 50 }],
  ['a site that nobody has rated', 'http://unheard-of.test/', { safety: 50, business: 50 }, CARD_FORM],
];

for (const kind of [1, 2, 3]) {
  test(`kind ${kind}`, async (t) => {
    const session = await Session.start({ kind, services: { lookup: false } });
    try {
      for (const [title, url, expected, html] of PAGES) {
        await t.test(title, async () => {
          const { statuses } = await session.visit(url, { html });
          const protection = formStatuses(statuses).findLast(({ flag }) => flag === 1);
          const found = {
            safety: safetyStatuses(statuses).at(-1).level,
            business: businessStatuses(statuses).at(-1).level,
            ...(protection && { forms: [protection.level, protection.fields] }),
          };
          assert.deepEqual(found, expected);
        });
      }

      await t.test('without the service a page settles unrated', async () => {
        await session.services.ratings.kill();
        const { statuses } = await session.visit('http://www.trail-notes.example/', { html: '<p>Notes' });
        assert.equal(safetyStatuses(statuses).at(-1).level, 50);
      });
    } finally {
      await session.close();
    }
  });
}
