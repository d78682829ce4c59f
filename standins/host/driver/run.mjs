// The body of scripts/run, which has checked the arguments and brought Wine up.
import fs from 'node:fs';
import path from 'node:path';
import { samples } from './paths.mjs';
import { tourSearches } from './search.mjs';
import { Session } from './session.mjs';
import { summarize } from './statuses.mjs';

const MAX_URL_WIDTH = 70;

function parseArguments(args) {
  const options = { kind: 3, json: false, sites: [] };
  while (args.length > 0) {
    const name = args.shift();
    if (name === '--json') options.json = true;
    else if (name === '--kind') options.kind = Number(args.shift());
    else if (name === '--config') options.config = args.shift();
    else options.sites.push({ url: args.shift(), file: args.shift() });
  }
  for (const { url } of options.sites) {
    try {
      new URL(url);
    } catch {
      throw new Error(`not a valid URL: ${url}`);
    }
  }
  return options;
}

function sampleSites() {
  const sites = JSON.parse(fs.readFileSync(path.join(samples, 'sites.json'), 'utf8'));
  return sites.map(({ url, file }) => ({ url, file: path.join(samples, file) }));
}

function printJson({ url, statuses }) {
  const plain = statuses.map(({ type, source, level, flag, id }) => ({ type, source, level, flag, id }));
  console.log(JSON.stringify({ url, statuses: plain }));
}

function printTable(pages) {
  const rows = pages.map(({ url, statuses }) => {
    const { verdict, level = '-', rating, forms } = summarize(statuses);
    const shown = url.length > MAX_URL_WIDTH ? `${url.slice(0, MAX_URL_WIDTH - 3)}...` : url;
    return [shown, verdict, String(level), rating, forms];
  });
  rows.unshift(['Page', 'Verdict', 'Level', 'Rating', 'Forms']);
  const widths = rows[0].map((title, column) => Math.max(...rows.map((row) => row[column].length)));
  for (const row of rows) console.log(row.map((cell, column) => cell.padEnd(widths[column])).join('  ').trimEnd());
}

async function run({ kind, config, json, sites }) {
  const isTour = sites.length === 0;
  const folder = isTour ? undefined : null;
  const session = await Session.start({ kind, config, sites: folder, pinned: true, services: { lookup: false } });
  try {
    for (const [name, started] of Object.entries(session.plugins)) {
      if (!started) throw new Error(`the ${name} plug-in has not started`);
    }
    await session.startService('lookup').catch(() => console.error('No lookup server: the local verdicts stand.'));

    // One site may show another in a frame, whichever is visited first.
    for (const { url, file } of sites) session.serve(url, fs.readFileSync(file));

    const pages = [];
    for (const { url, file } of isTour ? sampleSites() : sites) {
      const page = await session.visit(url, { html: fs.readFileSync(file) });
      pages.push(page);
      if (json) printJson(page);
    }
    // The engine refuses a configuration quietly: its pages only stay unjudged.
    const { configurationRefused } = await session.state();
    if (configurationRefused) console.error(`run: the configuration was refused: ${configurationRefused}`);
    if (!json) printTable(pages);
    if (isTour) {
      const report = await tourSearches(session);
      if (!json) console.log(['', ...report].join('\n'));
    }
  } finally {
    await session.close();
  }
}

try {
  await run(parseArguments(process.argv.slice(2)));
} catch (error) {
  console.error(`run: ${error.message.split('\n')[0]}`);
  process.exitCode = 1;
}
