// The campaign page, reached by the link with the join code after #: the
// form for a group's timing, and the result (timings --json's, from
// /api/campaigns/ID/result) with the residual figure, polled every few seconds.
'use strict';

(() => {
  const q = quorvel;
  const f = q.fragment();
  const id = f.get('id') || '';
  const join = f.get('join') || '';
  const headers = { 'X-Join-Code': join };
  const base = '/api/campaigns/' + encodeURIComponent(id);
  let lastResult = null;
  let lastTimings = null;
  let revision = 0;

  async function campaign() {
    const answer = await q.call('GET', base, undefined, headers);
    if (answer.status !== 200) {
      q.say('page-error', q.problem(answer));
      return;
    }
    const c = answer.json;
    q.$('title').textContent = c.name;
    q.$('about').textContent = 'The transit of ' + c.transit + '; ' + c.timings + ' timings from ' +
      c.observers + ' observers so far.';
    if (!q.$('time').value) q.$('time').value = c.transit + 'T';
  }

  function number(x, digits) { return x === null || x === undefined ? '-' : x.toFixed(digits); }

  function showResult(r, lines) {
    const out = q.$('result');
    const km = Math.round(r.auKm).toLocaleString('en');
    const kmSigma = Math.round(r.auSigmaKm).toLocaleString('en');
    const parts = [
      q.make('p', 'Solar parallax ' + number(r.parallaxArcsec, 3) + '\u2033 \u00b1 ' +
        number(r.parallaxSigmaArcsec, 3) + '\u2033', { class: 'big', id: 'parallax' }),
      q.make('p', 'Astronomical unit ' + km + ' \u00b1 ' + kmSigma + ' km', { class: 'big', id: 'au' }),
      q.make('p', '\u03c7\u00b2/dof ' + (r.chi2PerDof === null ? 'none (no degree of freedom)' :
        number(r.chi2PerDof, 2)) + '; ' + r.used + ' of ' + r.timings + ' timings used, ' +
        r.rejected.length + ' rejected' + (r.sigmaScaled ? '; \u03c3 scaled by \u221a(\u03c7\u00b2/dof)' : ''),
      { id: 'fit' }),
    ];
    if (r.rejected.length) {
      parts.push(q.make('p', 'Rejected by the residual rule: ' +
        r.rejected.map((line) => (lines[line] || 'line ' + line)).join('; ')));
    }
    revision += 1;
    parts.push(q.make('img', null, { class: 'figure', alt: 'Each timing\'s residual, before and after the fit',
      src: base + '/figure.svg?join=' + encodeURIComponent(join) + '&v=' + revision }));
    out.replaceChildren(...parts);
  }

  async function refreshOnce() {
    const [timings, result] = await Promise.all([
      q.call('GET', base + '/timings', undefined, headers),
      q.call('GET', base + '/result', undefined, headers)]);
    const timingsChanged = timings.status === 200 && timings.text !== lastTimings;
    if (timingsChanged) {
      lastTimings = timings.text;
      campaign();
    }
    if (!timingsChanged && result.text === lastResult) return;
    lastResult = result.text;
    const lines = {};
    const use = {};
    if (result.status === 200) for (const row of result.json.rows) use[row.line] = row;
    if (timings.status === 200) {
      for (const t of timings.json) lines[t.line] = t.observer + ', contact ' + t.contact;
      q.$('timings').replaceChildren(q.table(['observer', 'contact', 'time', 'clock', 'residual s', 'use'],
        timings.json.map((t) => [t.observer, t.contact, t.time, t.clock || 'utc',
          use[t.line] ? use[t.line].residualSeconds.toFixed(1) : '-',
          use[t.line] ? use[t.line].use : '-']),
        (i) => (use[timings.json[i].line] && use[timings.json[i].line].use === 'rejected' ? 'rejected' : '')));
    }
    if (result.status === 200) showResult(result.json, lines);
    else q.$('result').replaceChildren(q.make('p', 'No result yet: ' + q.problem(result), { id: 'no-result' }));
  }

  // One refresh at a time: one asked for meanwhile runs once the first is
  // done, so that an older answer never overwrites a newer one.
  let refreshing = null;
  let again = false;
  function refresh() {
    if (refreshing) {
      again = true;
      return refreshing;
    }
    refreshing = (async () => {
      do {
        again = false;
        await refreshOnce();
      } while (again);
    })().finally(() => { refreshing = null; });
    return refreshing;
  }

  async function send(event) {
    event.preventDefault();
    const body = { joinCode: join };
    for (const k of ['observer', 'place', 'lat', 'lon', 'height', 'contact', 'time', 'clock', 'sigma']) {
      const v = q.$(k).value.trim();
      if (v) body[k] = v;
    }
    q.$('send').disabled = true;
    try {
      const answer = await q.call('POST', base + '/timings', body);
      if (answer.status === 201) {
        q.say('send-message', 'Stored as row ' + answer.json.row + '. Thank you!', true);
        refresh();
      } else {
        q.say('send-message', q.problem(answer));
      }
    } catch (e) {
      q.say('send-message', 'The server cannot be reached: ' + e.message);
    } finally {
      q.$('send').disabled = false;
    }
  }

  function locate() {
    if (!navigator.geolocation) {
      q.say('send-message', 'This browser gives no location: type your place instead.');
      return;
    }
    navigator.geolocation.getCurrentPosition((p) => {
      q.$('place').value = '';
      q.$('lat').value = p.coords.latitude.toFixed(5);
      q.$('lon').value = p.coords.longitude.toFixed(5);
      if (p.coords.altitude !== null) q.$('height').value = Math.round(p.coords.altitude);
    }, (e) => q.say('send-message', 'No location: ' + e.message));
  }

  if (!id || !join) {
    q.say('page-error', 'This page needs the campaign\'s link, as the organiser shared it.');
    return;
  }
  q.suggestPlaces(q.$('place'), q.$('place-list'));
  q.$('timing-form').addEventListener('submit', send);
  q.$('locate').addEventListener('click', locate);
  campaign();
  refresh();
  setInterval(refresh, 3000);
})();
