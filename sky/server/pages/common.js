// What every page shares: requests to the API and its one-line refusals,
// and elements made with their text (never markup), so what users typed is
// shown as text, never run.
'use strict';

const quorvel = {
  // The element of the id.
  $(id) { return document.getElementById(id); },

  // A new element with its text and attributes; children are elements or text.
  make(tag, text, attributes, children) {
    const e = document.createElement(tag);
    if (text !== undefined && text !== null) e.textContent = String(text);
    for (const [k, v] of Object.entries(attributes || {})) e.setAttribute(k, v);
    for (const c of children || []) e.append(c);
    return e;
  },

  // A table of rows (arrays of cell texts) under its headings.
  table(headings, rows, rowClass) {
    const head = quorvel.make('tr', null, {}, headings.map((h) => quorvel.make('th', h)));
    const body = rows.map((r, i) => {
      const cls = rowClass ? rowClass(i) : '';
      return quorvel.make('tr', null, cls ? { class: cls } : {},
        r.map((c) => (c instanceof Node ? quorvel.make('td', null, {}, [c]) : quorvel.make('td', c))));
    });
    return quorvel.make('div', null, { class: 'scroll' },
      [quorvel.make('table', null, {}, [head, ...body])]);
  },

  // Shows a message (or hides the box for none).
  say(id, message, ok) {
    const box = quorvel.$(id);
    box.textContent = message || '';
    box.className = ok ? 'ok' : 'error';
    box.hidden = !message;
  },

  // fetch, then {status, json, text}; a refusal's line is json.error.
  async call(method, url, body, headers) {
    const options = { method, headers: Object.assign({}, headers || {}) };
    if (body !== undefined) {
      options.headers['Content-Type'] = 'application/json';
      options.body = JSON.stringify(body);
    }
    const response = await fetch(url, options);
    const text = await response.text();
    let json = null;
    try { json = JSON.parse(text); } catch (e) { json = null; }
    return { status: response.status, json, text };
  },

  // The refusal's line, or a generic one.
  problem(answer) {
    return (answer.json && answer.json.error) || 'the server answered ' + answer.status;
  },

  // Suggestions from /api/sites while a place is typed into the input.
  suggestPlaces(input, list) {
    let timer = null;
    input.addEventListener('input', () => {
      clearTimeout(timer);
      const q = input.value.trim();
      if (q.length < 2) return;
      timer = setTimeout(async () => {
        const answer = await quorvel.call('GET', '/api/sites?q=' + encodeURIComponent(q));
        if (answer.status !== 200 || !Array.isArray(answer.json)) return;
        list.replaceChildren(...answer.json.slice(0, 30).map((p) =>
          quorvel.make('option', null, { value: p.name, label: p.name + ' (' + p.zone + ')' })));
      }, 200);
    });
  },

  // Parameters after # (kept out of the server's logs): #id=3&join=CODE.
  fragment() { return new URLSearchParams(location.hash.replace(/^#/, '')); },
};
