import { createRequire } from 'node:module';
import path from 'node:path';
import { root } from './paths.mjs';

// need_browser in scripts/lib/setup.sh has installed the modules there.
const { chromium } = createRequire(path.join(root, 'build/node/package.json'))('playwright-core');

/**
 * Starts Debian's Chromium without a window, and gives Playwright's Browser. No host name resolves, so a page gets only
 * what a route serves it.
 */
export function launchBrowser() {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--host-resolver-rules=MAP * ~NOTFOUND',
      '--no-proxy-server',
      '--disable-gpu',
      // With all frames in one process, their events arrive in the order in which they happened.
      '--disable-site-isolation-trials',
      // A new process for every site costs more than the whole visit.
      '--renderer-process-limit=1',
    ],
  });
}
