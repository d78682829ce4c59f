import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { root } from './paths.mjs';

// need_browser in scripts/lib/setup.sh has installed the modules there.
const { chromium } = createRequire(path.join(root, 'build/node/package.json'))('playwright-core');
let launches = 0;

/**
 * Starts Debian's Chromium without a window, and gives Playwright's Browser. No host name resolves, so a page gets only
 * what a route serves it.
 */
export async function launchBrowser() {
  // A switch that Chromium does not know, by which its processes can be found.
  const mark = `--hexpane-browser=${process.pid}-${++launches}`;
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: [
      '--host-resolver-rules=MAP * ~NOTFOUND',
      '--no-proxy-server',
      '--disable-gpu',
      // With all frames in one process, their events arrive in the order in which they happened.
      '--disable-site-isolation-trials',
      // A new process for every site costs more than the whole visit.
      '--renderer-process-limit=1',
      mark,
    ],
  });
  return Object.assign(browser, { hexpaneMark: mark });
}

const descendantsOf = (pid) => {
  const children = new Map();
  for (const entry of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const parent = Number(fs.readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // It has ended meanwhile.
    }
  }
  const found = [];
  for (let next = [pid]; next.length > 0; next = next.flatMap((id) => children.get(id) ?? [])) found.push(...next);
  return found;
};

/**
 * Ends a browser that launchBrowser started, and all its processes, by their ids. A page that floods its renderer
 * keeps the browser so busy that it answers nothing, not even a request to close the page or to end.
 */
export function endBrowser(browser) {
  for (const entry of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    let isOurs = false;
    try {
      isOurs = fs.readFileSync(`/proc/${entry}/cmdline`, 'utf8').split('\0').includes(browser.hexpaneMark);
    } catch {
      // It has ended meanwhile.
    }
    if (!isOurs) continue;
    for (const pid of descendantsOf(Number(entry)).reverse()) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // It has ended meanwhile.
      }
    }
  }
}
