#!/usr/bin/env python3
"""What waits on what in a full day's server log.

Run the day with every statement logged, then read its log:

    PGOPTIONS='-c log_statement=all -c log_min_error_statement=log' \
        build/bin/hotel_day --full --seed 7 --server-log day.log
    python3 desk/simulation/lockwaits.py day.log

The desk's statements reach the server as EXECUTE of a statement prepared
on the same connection, so each process's PREPAREs name them. For every lock
wait past the log's threshold it takes the waiting statement, the relation
and the processes holding the lock, and for each holder the statement of its
open transaction that touched that relation (else its last one), and prints
the waits grouped by waiting and holding statement, largest total first.
"""
import collections
import re
import sys

# "db=NAME,[PID]APP,LEVEL:  text" as the test servers log, or "TIME [PID] APP LEVEL:  text"
LINE = re.compile(r'^(?:db=[^,]*,)?(?:\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+ \S+ )?\[(\d+)\]\s?(\S*?),?\s?'
                  r'(LOG|DETAIL|CONTEXT|STATEMENT|ERROR|WARNING|FATAL|HINT):  (.*)$')
PREPARE = re.compile(r'^PREPARE (\S+)(?: *\([^)]*\))? AS (.*)$', re.S | re.I)
EXECUTE = re.compile(r'^EXECUTE (\S+?)(?: *\(|$)', re.I)
WAITING = re.compile(r'^process (\d+) still waiting for (\S+) on (.*?) after ([\d.]+) ms')
ACQUIRED = re.compile(r'^process (\d+) acquired (\S+) on (.*?) after ([\d.]+) ms')
HOLDERS = re.compile(r'^Process(?:es)? holding the lock: ([\d, ]+)\.')
EXTENDED = re.compile(r'^execute [^:]+: (.*)$', re.S)
RELATION = re.compile(r'relation "([^"]+)"')


def shape(sql, width=110):
    """A statement without its values, on one line."""
    s = re.sub(r"'(?:[^']|'')*'", '?', sql)
    s = re.sub(r'\b\d+(\.\d+)?\b', 'N', s)
    s = re.sub(r'\s+', ' ', s).strip()
    return s[:width]


def read(path):
    """The log's entries: (pid, level, text) with continuation lines joined."""
    entry = None
    with open(path, encoding='utf-8', errors='replace') as f:
        for raw in f:
            m = LINE.match(raw.rstrip('\n'))
            if m:
                if entry:
                    yield entry
                entry = [int(m.group(1)), m.group(3), m.group(4)]
            elif entry:
                entry[2] += '\n' + raw.rstrip('\n')
    if entry:
        yield entry


def main(path):
    prepared = collections.defaultdict(dict)    # pid -> name -> sql
    tx = collections.defaultdict(list)          # pid -> statements of its open transaction
    waits = {}                                  # (pid, lock) -> wait
    last_wait = {}                              # pid -> key of its last wait line, for DETAIL/CONTEXT/STATEMENT
    done = []

    def resolve(pid, text):
        m = EXECUTE.match(text)
        if m:
            return prepared[pid].get(m.group(1), text)
        return text

    for pid, level, text in read(path):
        extended = EXTENDED.match(text) if level == 'LOG' else None
        if extended:
            tx[pid].append(extended.group(1))
            continue
        if level == 'LOG' and text.startswith('statement: '):
            sql = text[len('statement: '):]
            m = PREPARE.match(sql)
            if m:
                prepared[pid][m.group(1)] = m.group(2)
                continue
            low = sql.strip().lower()
            if low.startswith('deallocate'):
                continue
            if low in ('begin', 'start transaction') or low.startswith('begin '):
                tx[pid] = []
                continue
            if low in ('commit', 'rollback', 'end') or low.startswith('commit') or low.startswith('rollback'):
                tx[pid] = []
                continue
            tx[pid].append(resolve(pid, sql))
            continue
        if level == 'LOG':
            m = WAITING.match(text)
            if m:
                key = (pid, m.group(2) + ' ' + m.group(3))
                w = waits.setdefault(key, {'lock': m.group(2), 'on': m.group(3), 'holders': [], 'relation': '',
                                           'statement': '', 'holding': [], 'ms': float(m.group(4))})
                last_wait[pid] = key
                continue
            m = ACQUIRED.match(text)
            if m:
                key = (pid, m.group(2) + ' ' + m.group(3))
                w = waits.pop(key, None)
                if w:
                    w['ms'] = float(m.group(4))
                    done.append(w)
                continue
        key = last_wait.get(pid)
        if key is None or key not in waits:
            continue
        w = waits[key]
        if level == 'DETAIL':
            m = HOLDERS.match(text)
            if m and not w['holders']:
                w['holders'] = [int(p) for p in m.group(1).replace(' ', '').split(',') if p]
        elif level == 'CONTEXT':
            m = RELATION.search(text)
            if m:
                w['relation'] = m.group(1)
        elif level == 'STATEMENT':
            w['statement'] = resolve(pid, text)
            rel = w['relation']
            for h in w['holders']:
                stmts = tx.get(h) or []
                touching = [s for s in stmts if rel and re.search(r'\b' + re.escape(rel) + r'\b', s, re.I)]
                w['holding'].append(touching[0] if touching else (stmts[-1] if stmts else '(no statement in its transaction)'))
            if not w['relation']:
                m = re.search(r'\b(?:from|update|into)\s+(\w+)', w['statement'], re.I)
                w['relation'] = m.group(1) if m else ''
            del last_wait[pid]
    done.extend(waits.values())    # waits never acquired: the process ended or was killed

    groups = collections.defaultdict(lambda: [0, 0.0, 0.0])
    for w in done:
        holding = ' | '.join(sorted({shape(s, 90) for s in w['holding']})) or '(holder not logged)'
        g = groups[(w['relation'], shape(w['statement']), holding)]
        g[0] += 1
        g[1] += w['ms']
        g[2] = max(g[2], w['ms'])
    total = sum(g[1] for g in groups.values())
    print(f'{len(done)} lock waits past the threshold, {total:.0f} ms in all')
    print('count\ttotal ms\tmax ms\trelation\twaiting statement\tholding statement')
    for (rel, waiting, holding), (n, ms, mx) in sorted(groups.items(), key=lambda kv: -kv[1][1])[:25]:
        print(f'{n}\t{ms:.0f}\t{mx:.0f}\t{rel}\t{waiting}\t{holding}')


if __name__ == '__main__':
    if len(sys.argv) != 2:
        sys.exit('usage: lockwaits.py SERVER_LOG')
    main(sys.argv[1])
