// The body of scripts/run, which has checked the arguments and brought Wine up.
import fs from 'node:fs';
import path from 'node:path';
import { samples } from './paths.mjs';
import { tourSearches } from './search.mjs';
import { PageFailure, Session } from './session.mjs';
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

/**
 * Visits a page and gives { url, statuses, failure }. A page without a verdict has a `failure` that says why in a few
 * words, and the run goes on to the next page; a failure of the host's own ends it.
 */
async function judge(session, { url, file }) {
  try {
    return await session.visit(url, { html: fs.readFileSync(file) });
  } catch (error) {
    if (!(error instanceof PageFailure) || !session.isRunning) throw error;
    console.error(`run: ${url} ${error.message.split('\n')[0]}`);
    return { url, statuses: error.statuses, failure: error.outcome };
  }
}

// What the host has to say about the pages since it was last asked: its traces, and statuses that came too late.
function tellLate(session, told) {
  for (const line of session.traces.slice(told.traces)) console.error(`run: ${line}`);
  for (const { url, status } of session.lateStatuses.slice(told.late)) {
    console.error(`run: ${url} a status came after the page had been reported, and is left out: ${JSON.stringify(status)}`);
  }
  Object.assign(told, { traces: session.traces.length, late: session.lateStatuses.length });
}

function printJson({ url, statuses, failure }) {
  const plain = statuses.map(({ type, source, level, flag, id }) => ({ type, source, level, flag, id }));
  console.log(JSON.stringify({ url, statuses: plain, ...(failure && { failure }) }));
}

function printTable(pages) {
  const rows = pages.map(({ url, statuses, failure }) => {
    const { verdict, level = '-', rating, forms } = summarize(statuses);
    const shown = url.length > MAX_URL_WIDTH ? `${url.slice(0, MAX_URL_WIDTH - 3)}...` : url;
    return [shown, failure ?? verdict, failure ? '-' : String(level), rating, forms];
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
    const told = { traces: 0, late: 0 };
    for (const { url, file } of isTour ? sampleSites() : sites) {
      const page = await judge(session, { url, file });
      pages.push(page);
      await session.rest();
      if (json) printJson(page);
      tellLate(session, told);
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
