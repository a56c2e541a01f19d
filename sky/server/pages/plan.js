// The plan page: a town's contacts in local time, from /api/plan (the same
// JSON as quorvel-sky plan --json), and the transit's figure.
'use strict';

(() => {
  const q = quorvel;
  const names = { I: 'contact I', II: 'contact II', greatest: 'greatest transit',
    III: 'contact III', IV: 'contact IV' };
  const clock = (iso) => (iso ? iso.replace(/^.*T/, '').replace('Z', '') : '-');
  const degrees = (x) => x.toFixed(1) + '\u00b0';

  function show(plan, url) {
    const out = q.$('plan-result');
    out.replaceChildren();
    for (const s of plan.sites) {
      out.append(q.make('h2', s.name + (s.zone ? ' (' + s.zone + ')' : '')));
      out.append(q.make('p', s.latitude.toFixed(3) + '\u00b0, ' + s.longitude.toFixed(3) +
        '\u00b0, ' + s.height + ' m', { class: 'note' }));
      const rows = s.moments.map((m) => [
        names[m.moment] || m.moment,
        m.local ? m.local.time.replace('T', ' ').slice(0, 16) + ' ' + m.local.abbreviation : '-',
        m.ut.replace('T', ' ').replace('Z', '').slice(0, 16) + ' UT',
        degrees(m.sunAltitude), degrees(m.sunAzimuth), m.visible ? 'yes' : 'no (Sun down)',
      ]);
      const table = q.table(['moment', 'local time', 'UT', 'Sun altitude', 'azimuth', 'visible'],
        rows, (i) => (s.moments[i].visible ? '' : 'rejected'));
      table.id = 'contacts-table';
      out.append(table);
      for (const d of s.days) {
        let text = 'Sun on ' + d.date + ': ';
        if (d.allDay) text += d.allDay + ' all day';
        else text += 'rises ' + (d.sunriseLocal ? clock(d.sunriseLocal.time) + ' ' +
          d.sunriseLocal.abbreviation : clock(d.sunrise) + ' UT') + ', sets ' +
          (d.sunsetLocal ? clock(d.sunsetLocal.time) + ' ' + d.sunsetLocal.abbreviation :
            clock(d.sunset) + ' UT');
        out.append(q.make('p', text));
      }
    }
    out.append(q.make('h2', 'The transit seen from ' + plan.sites[0].name));
    out.append(q.make('img', null, { class: 'figure', alt: 'Venus crossing the Sun',
      src: '/api/plan/figure.svg?' + url }));
  }

  async function plan(event) {
    event.preventDefault();
    const params = new URLSearchParams({ date: q.$('date').value });
    for (const s of q.$('site').value.split(';')) if (s.trim()) params.append('site', s.trim());
    q.say('plan-error', '');
    q.$('plan-result').replaceChildren(q.make('p', 'Working it out\u2026'));
    const answer = await q.call('GET', '/api/plan?' + params.toString());
    if (answer.status !== 200) {
      q.$('plan-result').replaceChildren();
      q.say('plan-error', q.problem(answer));
      return;
    }
    show(answer.json, params.toString());
  }

  q.suggestPlaces(q.$('site'), q.$('site-list'));
  q.$('plan-form').addEventListener('submit', plan);
})();
