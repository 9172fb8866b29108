#!/usr/bin/env python3
"""Time to first paint of changes.html for a million changed names, in
headless Chromium, beside out.html of the same run (a million rows with
counter images) as the reference, in alternating pairs; medians and ratio.

usage: bench/changes_paint.py BUILD_DIR [NAMES] [ROUNDS] [TIMEOUT_S]

Chromium is driven over its DevTools pipe (--remote-debugging-pipe): the
page is opened in a new tab, and its first-contentful-paint entry
(performance.getEntriesByType('paint')) gives the time from the start of the
navigation to the first paint. A page that has not painted after TIMEOUT_S
counts as TIMEOUT_S ("at least")."""
import fcntl, json, os, shutil, statistics, subprocess, sys, tempfile, time

build = sys.argv[1]
names = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
timeout = float(sys.argv[4]) if len(sys.argv) > 4 else 60.0
batch = os.path.join(build, 'brindlemark-batch')
chromium = shutil.which('chromium') or sys.exit('chromium is needed (apt-get install chromium)')

work = tempfile.mkdtemp(prefix='brindlemark-paint.')
try:
    settings, data = os.path.join(work, 'settings'), os.path.join(work, 'data')
    os.makedirs(settings); os.makedirs(data)
    open(os.path.join(settings, 'brindlemark.conf'), 'w').write('history_runs = 5\n')
    source = os.path.join(work, 'page.htm')
    run = lambda: subprocess.run([batch, '--settings', settings, '--data-dir', data, '-q', 'count', source],
                                 check=True)
    open(source, 'w').write('http://one.example.ru/\n')
    run()
    with open(source, 'w') as f:
        for i in range(names):
            f.write(f'<a href="http://h{i}.example.ru/">x</a>\n')
    run()
    started = time.monotonic()
    subprocess.run([batch, '--settings', settings, '--data-dir', data, 'changes', source], check=True,
                   stdout=subprocess.DEVNULL)
    written = time.monotonic() - started
    changes, report = os.path.join(data, 'changes.html'), os.path.join(data, 'out.html')

    def first_paint(path):
        profile = tempfile.mkdtemp(prefix='profile.', dir=work)
        to_chrome_r, to_chrome_w = os.pipe()
        from_chrome_r, from_chrome_w = os.pipe()
        # Chromium reads the pipe on fd 3 and writes on fd 4: the two ends
        # are moved there in the child by the shell.
        r, w = (fcntl.fcntl(fd, fcntl.F_DUPFD, 10) for fd in (to_chrome_r, from_chrome_w))
        os.close(to_chrome_r); os.close(from_chrome_w)
        proc = subprocess.Popen(['bash', '-c', f'exec "$@" 3<&{r} 4>&{w} {r}<&- {w}>&-', 'bash', chromium,
                                 '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic',
                                 '--no-first-run', '--disable-background-networking', '--disable-component-update',
                                 '--disable-sync', '--user-data-dir=' + profile, '--remote-debugging-pipe',
                                 'about:blank'], pass_fds=(r, w), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        os.close(r); os.close(w)
        out, buffer, ids = os.fdopen(to_chrome_w, 'wb', 0), b'', [0]
        inp = os.fdopen(from_chrome_r, 'rb', 0)

        def call(method, params=None, session=None):
            nonlocal buffer
            ids[0] += 1
            message = {'id': ids[0], 'method': method, 'params': params or {}}
            if session: message['sessionId'] = session
            out.write(json.dumps(message).encode() + b'\0')
            while True:
                while b'\0' not in buffer:
                    chunk = inp.read(1 << 16)
                    if not chunk: raise RuntimeError('chromium ended')
                    buffer += chunk
                line, buffer = buffer.split(b'\0', 1)
                reply = json.loads(line)
                if reply.get('id') == ids[0]: return reply.get('result', {})

        try:
            target = call('Target.createTarget', {'url': 'about:blank'})['targetId']
            session = call('Target.attachToTarget', {'targetId': target, 'flatten': True})['sessionId']
            call('Page.enable', session=session)
            call('Page.navigate', {'url': 'file://' + path}, session)
            deadline = time.monotonic() + timeout
            while time.monotonic() < deadline:
                r = call('Runtime.evaluate', {'expression': "JSON.stringify(performance.getEntriesByType('paint')"
                                              ".filter(e => e.name == 'first-contentful-paint')"
                                              ".map(e => e.startTime))", 'returnByValue': True}, session)
                value = json.loads(r.get('result', {}).get('value') or '[]')
                if value: return value[0] / 1000.0
                time.sleep(0.05)
            return timeout
        finally:
            proc.kill(); proc.wait()

    size = lambda p: os.path.getsize(p) / 1e6
    print(f'{names} changed names: changes.html {size(changes):.1f} MB, written in {written:.2f} s; '
          f'out.html of the same run {size(report):.1f} MB')
    new, old = [], []
    for r in range(rounds):
        pair = [(changes, new), (report, old)]
        if r % 2: pair.reverse()
        for path, into in pair:
            into.append(first_paint(path))
        print(f'round {r + 1}: changes.html {new[-1]:.2f} s, out.html {old[-1]:.2f} s', flush=True)
    at_least = ' (at least: the timeout)' if statistics.median(old) >= timeout else ''
    print(f'first paint, median of {rounds}: changes.html {statistics.median(new):.2f} s; '
          f'out.html {statistics.median(old):.2f} s{at_least}; ratio {statistics.median(new) / statistics.median(old):.3f}')
finally:
    shutil.rmtree(work, ignore_errors=True)
