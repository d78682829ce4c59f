// A status that comes after its page has been given back goes to neither that page nor the next.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { samples } from '../../../standins/host/driver/paths.mjs';
import { Session } from '../../../standins/host/driver/session.mjs';

const IMITATION = 'http://northmoorbank.secure-signin.example/account/verify.html';
const PLAIN = 'http://plain.test/';

// The imitation's rating is held until the next request that is not held: the host's own, when it waits for the module
// to rest. So it comes after a visit that does not settle, and so does the verdict of kind 1, which waits for it (kind 3
// gives its verdict apart from the rating, and it may come in either place).
const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexpane-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true }));
const heldRatings = path.join(folder, 'held-ratings.json');
const ratings = JSON.parse(fs.readFileSync(path.join(samples, 'ratings.json'), 'utf8'));
ratings.find(({ site }) => site === 'secure-signin.example').fault = 'late';
fs.writeFileSync(heldRatings, JSON.stringify(ratings));

const RATING = { type: 1, source: 4, level: 600 };
const VERDICT = { type: 1, source: 1, level: 600, id: 3 };
const isLike = (expected) => (status) => Object.entries(expected).every(([key, value]) => status[key] === value);

for (const kind of [1, 3]) {
  test(`kind ${kind}: the late statuses of a page are kept apart from it and from the next`, async () => {
    const session = await Session.start({ kind, services: { lookup: false, ratings: [heldRatings] } });
    try {
      const before = session.statuses.length;
      const imitation = await session.visit(IMITATION, { settle: false });
      const plain = await session.visit(PLAIN, { html: '<p>Plain' });

      assert.deepEqual(plain.statuses.filter(({ level }) => level !== 50), [], 'the plain page');
      const late = session.lateStatuses.map(({ status }) => status);
      assert.ok(late.some(isLike(RATING)), JSON.stringify(late));
      if (kind === 1) assert.ok(late.some(isLike(VERDICT)), JSON.stringify(late));
      assert.deepEqual(new Set(session.lateStatuses.map(({ url }) => url)), new Set([IMITATION]));

      // Each of the imitation's statuses is either its visit's or late, and together they are all that came from its
      // visit to the plain page's.
      for (const status of late) assert.ok(!imitation.statuses.includes(status));
      const forImitation = session.statuses.slice(before, session.statuses.length - plain.statuses.length);
      assert.deepEqual(forImitation, [...imitation.statuses, ...late]);
      assert.ok(forImitation.some(isLike(VERDICT)));
    } finally {
      await session.close();
    }
  });
}
