import path from 'node:path';
import { fileURLToPath } from 'node:url';

/** The project's root folder. */
export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

export const samples = path.join(root, 'samples');

/** Where Hexpane.dll and the stand-ins lie. HEXPANE_BIN names another folder, such as build/checked/bin. */
export const binaries = path.resolve(root, process.env.HEXPANE_BIN ?? 'build/stage');

/** A path as Windows programs see it: Wine shows the whole file system as drive Z. */
export const windowsPath = (file) => `Z:${path.resolve(file).replaceAll('/', '\\')}`;
