"""What the source-control road tests do in the IDE: choose Tools > Source Control commands by
the mouse, wait for their windows, select files in the Project Explorer, and check that no
message box says something went wrong."""
import os
import time

import road


def password_nowhere(r, password, folders):
    """No file under the folders holds the password in the clear."""
    for folder in folders:
        for dirpath, _, files in os.walk(folder):
            for name in files:
                path = os.path.join(dirpath, name)
                try:
                    with open(path, "rb") as f:
                        if password.encode() in f.read():
                            r.fail(f"{path} holds the password in the clear")
                except OSError:
                    pass


class SourceControlRoad:
    def __init__(self, r, ide):
        self.r = r
        self.ide = ide

    def no_message(self, what):
        """No message box is open; a failure shows what it said."""
        boxes = road.messages(self.ide.dump())
        self.r.check(not boxes, f"{what}: a message box says {boxes}")
        if boxes:
            road.key("Return")

    def command(self, name, seconds=15):
        """Tools > Source Control > name, by the mouse, as a user chooses it. A command the
        status the client is still fetching keeps disabled is looked at again, as a user would
        open the menu again, for a few seconds."""
        deadline = time.time() + seconds
        while True:
            items = self.ide.open_menu("Tools")
            item = next((i for i in items or [] if i["text"] == "Source Control"), None)
            if not self.r.check(item, f"the Tools menu has no Source Control submenu: {items}"):
                self.ide.close_menus()
                return False
            # Hovering opens the submenu (a click at the place the pointer already is would make
            # xdotool's synchronous move wait for a motion that never comes).
            road.move(*item["at"])
            sub = self.ide.wait_for(
                "the Source Control menu",
                lambda t: next((m[1] for m in road.popups(t) if m[0] == "Source Control" and m[1]), None), 10)
            target = next((i for i in sub or [] if road.plain(i["text"]).rstrip(".") == name), None)
            if target and target["enabled"]:
                road.click(*target["at"])
                return True
            self.ide.close_menus()
            if time.time() >= deadline:
                self.r.fail(f"Tools > Source Control > {name} is missing or disabled: {sub}")
                return False
            time.sleep(1)

    def window(self, title, seconds=30):
        return self.ide.wait_for(f"the window {title!r}", lambda t: t if road.has_window(t, None, title) else None,
                                 seconds)

    def window_closed(self, title, seconds=10):
        return self.ide.wait_for(f"the window {title!r} to close",
                                 lambda t: t if not road.has_window(t, None, title) else None, seconds)

    def project_row(self, name):
        rows = road.rows(self.ide.dump(), "Project Explorer")
        return next((row for row in rows if row[0][0].strip() == name and row[1][0] >= 0), None)

    def select(self, name):
        row = self.project_row(name)
        if self.r.check(row, f"the project window shows no {name!r}"):
            road.click(*row[1])
            time.sleep(0.3)
        return bool(row)

    def open_project(self, name):
        """Selects the project's row and opens it, so that its files show."""
        project = self.project_row(name)
        if self.r.check(project, f"the project window shows no {name!r}"):
            road.click(*project[1])
            road.key("Right")
            time.sleep(0.5)

    def wait_until(self, what, predicate, seconds=30):
        deadline = time.time() + seconds
        while time.time() < deadline:
            if predicate():
                return True
            time.sleep(0.2)
        self.r.fail(f"timed out waiting for {what}")
        return False

    def login(self, user, password, repository):
        """Connect: the login dialog takes the user, the password and the repository; the root
        mappings that follow are taken as offered."""
        if not (self.command("Connect") and self.window("Source Control Login")):
            return False
        self.r.screenshot("login")
        road.type_text(user)
        road.key("Tab")
        road.type_text(password)
        road.key("Tab", "ctrl+a")
        road.type_text(repository)
        road.key("Return")
        if self.window("Select Source Control Root Mappings"):
            self.r.screenshot("root-mappings")
            road.key("Return")
            time.sleep(1)
        self.no_message("connecting")
        return True

    def refresh(self, name):
        if self.select(name) and self.command("Refresh Status"):
            time.sleep(1)
            self.no_message("refreshing the status")

    def check_in(self, name, comment):
        if self.select(name) and self.command("Check In") and self.window("Check In"):
            road.type_text(comment)
            self.r.screenshot("check-in")
            road.key("Return")
            return True
        return False

    def get_latest(self, name):
        if self.select(name) and self.command("Get Latest Version"):
            if self.window("Get Latest", 5) is not None:
                road.key("Return")
            return True
        return False

    def show_differences(self, name):
        if self.select(name) and self.command("Show Differences"):
            if self.window("Compare editor copy to source control copy"):
                self.r.screenshot("differences")
                road.key("Escape")
                self.window_closed("Compare editor copy")
            self.no_message("showing the differences")

    def explorer(self):
        if self.ide.menu("View", "Source Control Explorer") and self.window("Source Control Explorer"):
            time.sleep(1)
            self.no_message("browsing the repository")
            self.r.screenshot("explorer")
            road.key("Escape")
            self.window_closed("Source Control Explorer")
