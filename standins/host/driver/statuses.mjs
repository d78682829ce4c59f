// Site statuses, by who reports them and in words.

const from = (type, source) => (statuses) => statuses.filter((status) => status.type === type && status.source === source);

export const engineStatuses = from(1, 1);
export const safetyStatuses = from(1, 4);
export const businessStatuses = from(4, 1);
export const formStatuses = from(1, 16);

const VERDICTS = {
  0: 'trusted site', 1: 'not phishing', 2: 'not judged', 3: 'suspected phishing', 6: 'script injection', 9: 'known phishing',
};
const SAFETY_RATINGS = { 100: 'safe', 200: 'certified', 500: 'caution', 600: 'unsafe' };
const BUSINESS_RATINGS = { 100: ', good business', 500: ', bad business' };
const FORM_PROTECTIONS = { 100: 'protected', 600: 'at risk' };

/** What the last of a page's statuses say. */
export function summarize(statuses) {
  const engine = engineStatuses(statuses).at(-1);
  const level = (reporter) => reporter(statuses).at(-1)?.level;
  return {
    verdict: VERDICTS[engine?.id] ?? 'none',
    level: engine?.level,
    rating: (SAFETY_RATINGS[level(safetyStatuses)] ?? 'not rated') + (BUSINESS_RATINGS[level(businessStatuses)] ?? ''),
    forms: FORM_PROTECTIONS[level(formStatuses)] ?? '-',
  };
}
