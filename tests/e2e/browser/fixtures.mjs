// What the browser tests give the module to judge: configurations of their own, and a log-in form.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { binaries, windowsPath } from '../../../standins/host/driver/paths.mjs';

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hexpane-'));
process.on('exit', () => fs.rmSync(folder, { recursive: true }));

/** Compiles a description (see the publisher's README) into a configuration image, and gives the image's path. */
export function publish(name, description) {
  const [json, image] = [`${name}.json`, `${name}.dat`].map((file) => path.join(folder, file));
  fs.writeFileSync(json, JSON.stringify(description));
  const published = spawnSync('wine', [path.join(binaries, 'ConfigPublisher.exe'), windowsPath(json), '--file',
    windowsPath(image)], { encoding: 'utf8' });
  assert.equal(published.status, 0, published.stderr);
  return image;
}

/** A configuration of one rule of one expression, which suspects a page (level 600) where it fires. */
export function oneRule(name, expression, more = {}) {
  return publish(name, {
    resources: { lookupServerHost: 'localhost', pageReportHost: 'localhost' },
    indicators: [{ stage: 1, priority: 1, ifMatched: 0.95, ifNotMatched: 0.25, expressions: [expression] }],
    ...more,
  });
}

/** A log-in form: a user name and a password, posted to the action. */
export const login = (action) =>
  `<form action="${action}" method="post">User <input name="u"> Password <input type="password" name="p"></form>`;
