// The organiser's page: campaigns made and listed, each one's timings seen
// and removed, its log downloaded, its changes read. The token stays in this
// tab's session storage and goes only to this server, as a Bearer header.
'use strict';

(() => {
  const q = quorvel;
  let token = sessionStorage.getItem('quorvel-token') || '';
  let chosen = null;
  const auth = () => ({ Authorization: 'Bearer ' + token });

  function linkOf(c) {
    return location.origin + '/campaign.html#id=' + c.id + '&join=' + encodeURIComponent(c.joinCode);
  }

  async function list() {
    const answer = await q.call('GET', '/api/campaigns', undefined, auth());
    if (answer.status !== 200) {
      q.say('org-error', q.problem(answer));
      q.$('organiser').hidden = true;
      return false;
    }
    q.say('org-error', '');
    q.$('organiser').hidden = false;
    q.$('campaigns').replaceChildren(q.table(['campaign', 'transit', 'timings', ''],
      answer.json.map((c) => {
        const open = q.make('button', 'Open', { type: 'button', class: 'plain', 'data-id': c.id });
        open.addEventListener('click', () => choose(c));
        return [c.name, c.transit, String(c.timings), open];
      })));
    if (chosen) {
      const again = answer.json.find((c) => c.id === chosen.id);
      if (again) choose(again);
    }
    return true;
  }

  async function choose(c) {
    chosen = c;
    q.$('chosen').hidden = false;
    q.$('chosen-title').textContent = c.name + ' (' + c.transit + ')';
    q.$('link').textContent = linkOf(c);
    const base = '/api/campaigns/' + c.id;
    const [rows, audit] = await Promise.all([q.call('GET', base + '/timings', undefined, auth()),
      q.call('GET', base + '/audit', undefined, auth())]);
    if (rows.status === 200) {
      q.$('rows').replaceChildren(q.table(['row', 'observer', 'lat', 'lon', 'contact', 'time', 'clock', 'sigma', ''],
        rows.json.map((t) => {
          const remove = q.make('button', 'Remove', { type: 'button', class: 'plain', 'data-row': t.row });
          remove.addEventListener('click', () => removeRow(t));
          return [String(t.row), t.observer, t.lat, t.lon, t.contact, t.time, t.clock, t.sigma, remove];
        })));
    }
    if (audit.status === 200) {
      q.$('audit').replaceChildren(q.table(['when', 'who', 'what', 'row', 'detail'],
        audit.json.map((e) => [e.at, e.who, e.action, e.row ? String(e.row) : '', e.detail])));
    }
  }

  async function removeRow(t) {
    if (!window.confirm('Remove row ' + t.row + ' (' + t.observer + ', contact ' + t.contact + ')?')) return;
    const answer = await q.call('DELETE', '/api/campaigns/' + chosen.id + '/timings/' + t.row,
      undefined, auth());
    if (answer.status !== 200) q.say('org-error', q.problem(answer));
    list();
  }

  async function create(event) {
    event.preventDefault();
    const answer = await q.call('POST', '/api/campaigns',
      { name: q.$('name').value.trim(), transit: q.$('transit').value }, auth());
    if (answer.status !== 201) {
      q.say('org-error', q.problem(answer));
      return;
    }
    chosen = { id: answer.json.id };
    list();
  }

  async function download() {
    const response = await fetch('/api/campaigns/' + chosen.id + '/timings.csv', { headers: auth() });
    if (!response.ok) {
      q.say('org-error', 'the log cannot be had: ' + response.status);
      return;
    }
    const url = URL.createObjectURL(await response.blob());
    const a = q.make('a', null, { href: url, download: 'campaign-' + chosen.id + '.csv' });
    document.body.append(a);
    a.click();
    a.remove();
    URL.revokeObjectURL(url);
  }

  q.$('token-form').addEventListener('submit', async (event) => {
    event.preventDefault();
    token = q.$('token').value.trim();
    if (await list()) sessionStorage.setItem('quorvel-token', token);
  });
  q.$('create-form').addEventListener('submit', create);
  q.$('download').addEventListener('click', download);
  if (token) list();
})();
