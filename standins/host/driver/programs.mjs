// The Windows programs of a session: the host and the services. They need the Wine that scripts/with-wine brings up.
import { spawn } from 'node:child_process';
import { EventEmitter, once } from 'node:events';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { binaries } from './paths.mjs';

const PATIENCE_MS = 60_000;

/** Rejects when the promise has not settled after a time that only a fault can take. */
export function withPatience(promise, what, milliseconds = PATIENCE_MS) {
  let timer;
  const timeOut = new Promise((resolve, reject) => {
    timer = setTimeout(() => reject(new Error(`gave up waiting for ${what}`)), milliseconds);
  });
  return Promise.race([promise, timeOut]).finally(() => clearTimeout(timer));
}

/** A program that ends when its input does. Emits 'line' for each line that it prints. */
class Program extends EventEmitter {
  hasEnded = false;
  #child;
  #endWatchers = new Set(); // of the waits under way, each told when the program ends

  /**
   * With `errors`, what the program writes to standard error goes to that file, and not to ours. A file and not a pipe:
   * the programs that Wine starts on the program's behalf, such as its desktop, inherit its standard error and outlive
   * it, and a pipe that they hold open keeps the program from ever being seen to end.
   */
  constructor(name, args, env, { errors } = {}) {
    super();
    const file = path.join(binaries, `${name}.exe`);
    if (!fs.existsSync(file)) throw new Error(`${file} has not been built`);
    if (process.env.HEXPANE_WINE !== 'up') throw new Error('this has to run under scripts/with-wine');

    this.name = name;
    const errorFile = errors === undefined ? 'inherit' : fs.openSync(errors, 'w');
    try {
      this.#child = spawn('wine', [file, ...args], { env, stdio: ['pipe', 'pipe', errorFile] });
    } finally {
      if (errorFile !== 'inherit') fs.closeSync(errorFile);
    }
    this.#child.stdin.on('error', () => {}); // `ended` tells of a program that has gone
    readline.createInterface({ input: this.#child.stdout, crlfDelay: Infinity }).on('line', (line) => this.emit('line', line));
    this.ended = once(this.#child, 'close').then(([code, signal]) => {
      this.hasEnded = true;
      for (const watcher of this.#endWatchers) watcher(code ?? signal);
      this.#endWatchers.clear();
      return code ?? signal;
    });
  }

  writeLine(line) {
    this.#child.stdin.write(`${line}\n`);
  }

  /** Gives the exit code. */
  async stop() {
    this.#child.stdin.end();
    return withPatience(this.ended, `${this.name} to end`).catch(() => this.kill());
  }

  /** Gives the exit code. The program is ended even where a program that Wine started for it holds its output open. */
  kill() {
    this.#child.kill('SIGKILL');
    return withPatience(this.ended, `${this.name} to close its output`).catch(() => {
      this.hasEnded = true;
      return this.#child.exitCode ?? this.#child.signalCode;
    });
  }

  /**
   * As the promise, but rejects when the program ends first. A wait stops watching the program once it is over: a
   * session makes tens of calls a page, and what each one left on `ended` would be kept until the program ends.
   */
  whileAlive(promise) {
    return new Promise((resolve, reject) => {
      const died = (code) => reject(new Error(`${this.name} has ended (${code})`));
      if (this.hasEnded) died(this.#child.exitCode ?? this.#child.signalCode);
      this.#endWatchers.add(died);
      promise.then(resolve, reject).finally(() => this.#endWatchers.delete(died));
    });
  }
}

export class Service extends Program {
  /** All that it has printed since its first line, which said that it was ready. */
  lines = [];

  static async start(name, args, env) {
    const service = new Service(name, args, env);
    service.on('line', (line) => service.lines.push(line));
    try {
      await service.waitForLine(/^/);
    } catch (error) {
      await service.kill();
      throw error;
    }
    service.lines.shift();
    return service;
  }

  /** Gives the first line, printed before or after this call, that matches. */
  async waitForLine(pattern) {
    for (;;) {
      const line = this.lines.find((candidate) => pattern.test(candidate));
      if (line !== undefined) return line;
      await withPatience(this.whileAlive(once(this, 'line')), `${this.name} to print ${pattern}`);
    }
  }
}

// The host's JSON reader refuses half a surrogate pair. Its replacement is as long, so counted texts stay readable.
const LONE_SURROGATE = /[\ud800-\udfff]/gu;
const wellFormed = (key, value) => (typeof value === 'string' ? value.replace(LONE_SURROGATE, '\ufffd') : value);

/** HexpaneHost.exe; program/DriverLink.h draws the messages. Emits what the host notifies, under that name. */
export class HostProgram extends Program {
  /** What the host may call, by name. */
  handlers = {};
  #waiting = new Map();
  #lastId = 0;

  constructor(kind, env, options) {
    super('HexpaneHost', [String(kind)], env, options);
    this.on('line', (line) => this.#receive(JSON.parse(line)));
  }

  call(name, args = {}) {
    const id = ++this.#lastId;
    const answer = new Promise((resolve, reject) => this.#waiting.set(id, { resolve, reject }));
    this.#send({ id, call: name, with: args });
    return withPatience(this.whileAlive(answer), `the host to answer "${name}"`, 2 * PATIENCE_MS);
  }

  #send(message) {
    this.writeLine(JSON.stringify(message, wellFormed));
  }

  #receive(message) {
    if (!message.call) {
      const { resolve, reject } = this.#waiting.get(message.id);
      this.#waiting.delete(message.id);
      if ('error' in message) reject(new Error(message.error));
      else resolve(message.result);
    } else if (message.id === undefined) {
      this.emit(message.call, message.with);
    } else {
      this.#serve(message);
    }
  }

  async #serve({ id, call, with: args }) {
    try {
      this.#send({ id, result: (await this.handlers[call](args)) ?? null });
    } catch (error) {
      this.#send({ id, error: error.message });
    }
  }
}
