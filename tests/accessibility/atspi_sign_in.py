#!/usr/bin/python3
"""Signs in through the accessibility bus alone, as a screen-reader user would.

Finds the application with the given process id on the AT-SPI desktop, lists what its window
exposes, checks that every control there is named and met once, fills in the two fields and
presses the sign-in button through the bus, waits until the signed-in shell shows, and checks the
shell and the Sell area the same way (reached through its tab). Exits 0 when all holds; prints
what it saw either way.

Usage: atspi_sign_in.py PID USER PASSWORD [--list-only]
"""
import sys
import time

import pyatspi

TIMEOUT = 30.0


def wait_for(what, check, timeout=TIMEOUT, seen=None):
    """Polls `check` until it gives something true; fails with `what` after `timeout` seconds,
    saying what `seen` reports at that moment."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = check()
        except Exception:  # the tree changes under us while the app switches screens
            found = None
        if found:
            return found
        time.sleep(0.2)
    state = ""
    if seen is not None:
        try:
            state = f" (seen: {seen()!r})"
        except Exception as error:
            state = f" (seen: {error})"
    raise SystemExit(f"atspi: timed out waiting for {what}{state}")


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def walk(node, depth=0):
    """Every showing node below `node`, depth first, as (depth, node)."""
    for child in node:
        if child is None:
            continue
        states = child.getState()
        if not states.contains(pyatspi.STATE_SHOWING) and not states.contains(pyatspi.STATE_VISIBLE):
            continue
        yield depth, child
        yield from walk(child, depth + 1)


def describe(node):
    text = f"{node.getRoleName()} \"{node.name}\""
    if node.description:
        text += f" ({node.description})"
    return text


def listing(nodes):
    return "\n".join("  " * depth + describe(node) for depth, node in nodes)


def find(nodes, role, name=None, description=None):
    """The first of `nodes` (pairs from walk) with that role, name and description."""
    for _, node in nodes:
        if node.getRole() != role:
            continue
        if name is not None and node.name != name:
            continue
        if description is not None and node.description != description:
            continue
        return node
    return None


# Roles of the controls a user operates.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_TEXT, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_ENTRY, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_PAGE_TAB, pyatspi.ROLE_LINK, pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER,
}


def pressable(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return False
    return "Press" in [action.getName(i) for i in range(action.nActions)]


def is_control(node):
    return node.getRole() in CONTROL_ROLES or pressable(node)


def offenders(nodes):
    """What a screen-reader user could not use among `nodes` (pairs from walk): a control without
    a name, and a control met twice (inside another control of the same name)."""
    found = []
    enclosing = []  # (depth, node) of the controls above the current node
    for depth, node in nodes:
        while enclosing and enclosing[-1][0] >= depth:
            enclosing.pop()
        if not is_control(node):
            continue
        if not node.name.strip():
            found.append(f"no name: {describe(node)}")
        for _, outer in enclosing:
            if node.name and outer.name == node.name:
                found.append(f"met twice: {describe(node)} inside {describe(outer)}")
        enclosing.append((depth, node))
    return found


def check(where, nodes):
    print(f"atspi: {where} exposes:")
    print(listing(nodes), flush=True)
    found = offenders(nodes)
    if found:
        raise SystemExit(f"atspi: {where}: " + "; ".join(found))
    controls = sum(1 for _, node in nodes if is_control(node))
    print(f"atspi: {where}: {controls} controls, each named once", flush=True)


def type_into(field, text):
    """Puts `text` into a field: through its EditableText interface where the toolkit offers one,
    otherwise by focusing it through the bus and typing keys the way an assistive tool does."""
    try:
        editable = field.queryEditableText()
    except NotImplementedError:
        editable = None
    if editable is not None:
        editable.setTextContents(text)
        return "EditableText.setTextContents"
    component = field.queryComponent()
    # With no window manager the display sends keys to the window under the pointer: put the
    # pointer on the field first, as a user's hand would be.
    x, y, width, height = component.getExtents(pyatspi.DESKTOP_COORDS)
    pyatspi.Registry.generateMouseEvent(x + width // 2, y + height // 2, "abs")
    if not component.grabFocus():
        action = field.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        action.doAction(names.index("SetFocus") if "SetFocus" in names else names.index("Press"))
    wait_for("focus in the field", lambda: field.getState().contains(pyatspi.STATE_FOCUSED), 5)
    for character in text:
        pyatspi.Registry.generateKeyboardEvent(ord(character), None, pyatspi.KEY_SYM)
    return "Component.grabFocus + keyboard events"


def press(node):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        raise SystemExit(f"atspi: {describe(node)} offers no Press action ({names})")
    action.doAction(names.index("Press"))


def main():
    pid, user, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    list_only = "--list-only" in sys.argv[4:]

    app = wait_for("the application on the accessibility bus", lambda: application(pid))
    wait_for("a push button", lambda: find(walk(app), pyatspi.ROLE_PUSH_BUTTON))
    nodes = list(walk(app))
    if list_only:
        print("atspi: the sign-in screen exposes:")
        print(listing(nodes), flush=True)
        return 0
    check("the sign-in screen", nodes)

    username = find(nodes, pyatspi.ROLE_TEXT, name="Username")
    passwordField = find(nodes, pyatspi.ROLE_PASSWORD_TEXT, name="Password")
    button = find(nodes, pyatspi.ROLE_PUSH_BUTTON, name="Sign in to Ostrel Retail")
    if not username or not passwordField or not button:
        raise SystemExit("atspi: the sign-in form is incomplete "
                         f"(user name {bool(username)}, password {bool(passwordField)}, "
                         f"button {bool(button)})")

    # Each field's keys have arrived before the next field takes the focus: keys still queued in
    # the display server would otherwise land in the next field on a busy machine.
    how = type_into(username, user)
    wait_for("the user name in the field", lambda: username.queryText().getText(0, -1) == user,
             seen=lambda: username.queryText().getText(0, -1))
    type_into(passwordField, password)
    wait_for("the password in its field",
             lambda: len(passwordField.queryText().getText(0, -1)) == len(password))
    print(f"atspi: filled in the fields with {how}")
    shown = passwordField.queryText().getText(0, -1)
    if password in shown:
        raise SystemExit("atspi: the password field hands out the password")
    print(f"atspi: the password field reads {shown!r}")

    press(button)
    print("atspi: pressed the sign-in button", flush=True)
    # The shell's app bar comes first in its tree: its menu button shows that the shell is up.
    try:
        wait_for("the signed-in shell",
                 lambda: find(walk(app), pyatspi.ROLE_PUSH_BUTTON, name="Menu"))
    except SystemExit:
        print("atspi: the window exposes:")
        print(listing(list(walk(app))))
        raise
    check("the signed-in shell", list(walk(app)))

    # The counter, reached through its tab: each product tile is one named button.
    press(wait_for("the Sell tab", lambda: find(walk(app), pyatspi.ROLE_PAGE_TAB, name="Sell")))
    wait_for("the product tiles", lambda: any(
        ", Stock " in node.name for _, node in walk(app)
        if node.getRole() == pyatspi.ROLE_PUSH_BUTTON))
    check("the Sell area", list(walk(app)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
