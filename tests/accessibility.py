# SPDX-License-Identifier: MIT
# The running program as a screen reader meets it, through the AT-SPI bus: what every control is
# called, what the drawing's description says after each chart and after a refused one, and what
# the reader is told while the student works with the keyboard alone (xdotool keys, no mouse):
# Tab to 读取数据文件 and Enter fills the text box; the arrows walk a chart's bars, points and
# slices, each step moving the reader to the value's read-out; a printed message is announced.
#
# Usage (by accessibility_test.sh, inside a private session bus and X server):
#   accessibility.py WINDOW_ID
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

WINDOW_ID = sys.argv[1]

events = []  # (type, role, name, detail1, text) of every event listened for, in order


def record(event):
    try:
        source = event.source
        events.append((event.type, source.getRoleName(), source.name or '', event.detail1,
                       str(event.any_data) if isinstance(event.any_data, str) else ''))
    except Exception:  # an object gone before we asked it: a value of a chart drawn anew
        events.append((event.type, '', '', event.detail1, ''))


for kind in ('object:state-changed:focused', 'object:state-changed:showing',
             'object:property-change:accessible-description'):
    pyatspi.Registry.registerEventListener(record, kind)


def pump(seconds):
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def fail(message):
    print('FAIL: ' + message, file=sys.stderr)
    print('      events since the last step:', file=sys.stderr)
    for event in events[-25:]:
        print('        ', event, file=sys.stderr)
    sys.exit(1)


def keys(*names):
    for name in names:
        subprocess.run(['xdotool', 'key', '--clearmodifiers', name], check=True)
        pump(0.15)


def type_text(text):
    subprocess.run(['xdotool', 'type', '--delay', '30', '--', text], check=True)
    pump(0.2)


def wait_for(what, test, seconds=5):
    end = time.time() + seconds
    while time.time() < end:
        pump(0.05)
        if test():
            return
    fail(what)


def focused_since(start):
    """Names of what the reader's focus moved to since event `start`, in order."""
    return [(role, name) for kind, role, name, detail, _ in events[start:]
            if kind == 'object:state-changed:focused' and detail == 1]


def focus_now():
    """Where the reader's focus is: what it last moved to."""
    moves = focused_since(0)
    return moves[-1] if moves else None


def announced_since(start):
    """What was shown as a notification since event `start`."""
    return [name for kind, role, name, detail, _ in events[start:]
            if kind == 'object:state-changed:showing' and detail == 1 and role == 'notification']


def spoken_name(accessible):
    """What a screen reader calls a control: the label that labels it, else its name."""
    for relation in accessible.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY and relation.getNTargets():
            return relation.getTarget(0).name
    return accessible.name


# The program on the bus.
window = None
for _ in range(200):
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == 'quorvane' and app.childCount:
            window = app[0]
    if window is not None:
        break
    pump(0.05)
if window is None:
    fail('the program never appeared on the accessibility bus')

controls = [child for child in window
            if child.getState().contains(pyatspi.STATE_SHOWING)]

# 1. Every control that takes the focus has a name a student would say.
expected = {
    ('push button', '退出'), ('push button', '生成数据文件'), ('push button', '读取数据文件'),
    ('push button', '修改所显示的文本再写  回'), ('push button', '数据文件作直方图'),
    ('push button', '读源程序'), ('push button', '数据文件作曲线图'), ('push button', '数据文件作饼图'),
    ('text', '指定文件名'), ('text', '数据'), ('list', '目录'), ('list', '文件'),
    ('combo box', '驱动器'), ('combo box', '文件类型'), ('chart', '图形'),
}
spoken = {(c.getRoleName(), spoken_name(c)) for c in controls}
if not expected <= spoken:
    fail('controls not named as a student would say them: %s (the window has %s)'
         % (sorted(expected - spoken), sorted(spoken)))
unnamed = [c.getRoleName() for c in controls
           if c.getState().contains(pyatspi.STATE_FOCUSABLE) and not spoken_name(c)]
if unnamed:
    fail('controls without a name: %s' % unnamed)
print('names: every control has its name (%d controls)' % len(controls))

chart = next(c for c in controls if c.getRoleName() == 'chart')
text2 = next(c for c in controls if c.getRoleName() == 'text' and c.name == '数据')
if chart.description != '空白':
    fail('the empty drawing is described as %r' % chart.description)

subprocess.run(['xdotool', 'windowfocus', '--sync', WINDOW_ID], check=True)
wait_for('the directory list never got the focus',
         lambda: ('list', '目录') in focused_since(0))

# 2. Name the file with the keyboard; Tab to 读取数据文件 and Enter fills the text box.
keys('Tab', 'Tab', 'Tab')
wait_for('Tab did not reach the name box', lambda: focus_now() == ('text', '指定文件名'))
type_text('R.DAT')
keys('Tab', 'Tab')
wait_for('Tab did not reach 读取数据文件', lambda: focus_now() == ('push button', '读取数据文件'))
keys('Return')


def text2_text():
    text = text2.queryText()
    return text.getText(0, text.characterCount).replace('\u200b', '')


wait_for('Enter on 读取数据文件 did not fill the text box (it shows %r)' % text2_text(),
         lambda: text2_text() == '4,100,-50,25,125')
print('read: Tab to 读取数据文件 and Enter show %r' % text2_text())


def draw(back, button, forward, description):
    """Shift+Tab `back` times to the chart button, Enter, then Tab `forward` times to the
    drawing; the reader hears the chart's summary and the drawing describes it."""
    keys(*['shift+Tab'] * back)
    wait_for('the focus is on %s, not on %s' % (focus_now(), button),
             lambda: focus_now() == ('push button', button))
    start = len(events)
    keys('Return')
    wait_for('%s: the drawing says %r, not %r' % (button, chart.description, description),
             lambda: chart.description == description)
    wait_for('%s: the summary was not announced' % button,
             lambda: description in announced_since(start))
    keys(*['Tab'] * forward)
    wait_for('Tab did not reach the drawing after %s' % button,
             lambda: focus_now() == ('chart', '图形'))
    print('%s: the drawing says %r' % (button, description))


def walk(steps):
    """Each key moves the reader to the value's read-out."""
    for key, read_out in steps:
        start = len(events)
        keys(key)
        wait_for('%s told the reader %s, not %r' % (key, focused_since(start), read_out),
                 lambda: focused_since(start)[-1:] == [('list item', read_out)])
    keys('Escape')
    wait_for('Escape did not take the reader back to the drawing',
             lambda: focus_now() == ('chart', '图形'))
    print('walk: %s' % ', '.join(read_out for _, read_out in steps))


# 3. Each chart: its description, and the walk over its values. From 读取数据文件 the histogram
# is one Tab on; the drawing comes after the last control.
SUMMARY = 'R.DAT：4 个数据，最小 -50（第 2 个），最大 125（第 4 个），平均 50'
keys('Tab')
draw(0, '数据文件作直方图', 9, '直方图，' + SUMMARY)
walk([('Right', '第 1 个数据：100'), ('Right', '第 2 个数据：-50'), ('End', '第 4 个数据：125'),
      ('Left', '第 3 个数据：25'), ('Home', '第 1 个数据：100')])

draw(6, '数据文件作曲线图', 6, '曲线图，' + SUMMARY)
walk([('Right', '第 1 个数据：100'), ('Right', '第 2 个数据：-50'), ('End', '第 4 个数据：125')])

draw(5, '数据文件作饼图', 5, '饼图，' + SUMMARY)
walk([('Right', '第 1 个数据：100（占 33.3%）'), ('Right', '第 2 个数据：-50（占 16.7%）'),
      ('End', '第 4 个数据：125（占 41.7%）')])

# 4. A refused chart: its message becomes the description and is announced. To the name box
# (Tab from the drawing: Dir1, Drive1, File1, Text1), a file of zeros, and its histogram.
keys('Tab', 'Tab', 'Tab', 'Tab')
wait_for('Tab did not reach the name box', lambda: focus_now() == ('text', '指定文件名'))
keys('ctrl+a')
type_text('Z.DAT')
keys('Tab', 'Tab', 'Tab')
draw(0, '数据文件作直方图', 9, '数据全部相同，无法作图')

# 5. Delete on the drawing clears it.
keys('Delete')
wait_for('Delete left the drawing described as %r' % chart.description,
         lambda: chart.description == '空白')
print('delete: the drawing says 空白')
print('accessibility: every step told the screen reader what it should')
