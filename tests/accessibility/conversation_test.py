#!/usr/bin/python3
"""A parent's conversation as a screen reader meets it: the real app on the local backend, driven
through the accessibility bus alone (press, set the text, focus, scroll: no clicks, no keys), and
the records the backend then holds, read with the master key.

    conversation_test.py APP
"""

import os
import random
import string
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reader  # noqa: E402
from after_sign_in import lucia_row, reach_the_list  # noqa: E402
from backend import OFFICE, Backend, iso_now  # noqa: E402

APP = None
WAIT_SECONDS = 60
PARENT = 501
THERAPIST = 12  # Lucía Ramírez
APPOINTMENT = "Friday 5:15 PM"


class ConversationTest(unittest.TestCase):
    def sign_in(self):
        app = reader.App(APP, timeout=WAIT_SECONDS)
        self.addCleanup(app.close)
        app.press("English", role="push button")
        app.wait_until_gone(name="Language/Idioma", role="alert")
        app.wait_for_element(name="Text size", role="alert")
        app.press("100 %", role="push button")
        app.wait_until_gone(name="Text size", role="alert")
        app.set_text("username", "ana.pena")
        app.set_text("password", "demo1234")
        app.press("Log In")
        return app

    def test_a_parent_texts_and_confirms_a_reminder_by_accessible_actions_alone(self):
        backend = Backend()
        started = iso_now()
        # Letters only: a long number in a text is drawn as a phone number.
        mark = "run " + "".join(random.choice(string.ascii_lowercase) for _ in range(10))
        reminder_id = backend.fresh_reminder(PARENT, THERAPIST, APPOINTMENT, mark)
        backend.fresh_broadcast(PARENT, mark)
        app = self.sign_in()
        passed = reach_the_list(app)
        for what in ("Welcome!", "broadcasts", "Drovik"):
            self.assertIn(what, passed)

        app.press(app.wait_for_element(where=lucia_row)["name"], role="list item")
        # The conversation opens at the oldest message waiting for Ana's answer: the fresh
        # reminder, the newest, is further down.
        app.wait_for_element(name="Text message")
        app.scroll_into_view(lambda tree: reader.find(
            tree, role="list item", where=lambda e: mark in e["name"]), action="Scroll Down")

        text = "Friday works for us (%s)" % mark
        app.act("Text message", "SetFocus")
        app.wait_for_element(name="Text message", where=lambda e: "focused" in e["states"])
        app.set_text("Text message", text)
        app.press("Send", role="push button")
        app.wait_for_element(role="list item", where=lambda e: e["name"].startswith("You, ")
                             and text in e["name"] and e["name"].endswith(", Delivered"))
        sent = backend.find("Message", {"parentSenderID": PARENT, "parentReceiverID": THERAPIST,
                                        "text": text})
        self.assertEqual(len(sent), 1, sent)
        copies = reader.wait_for("the text's copy", lambda: backend.find(
            "Message1", {"parentSenderID": PARENT, "text": text}), WAIT_SECONDS)
        self.assertEqual(len(copies), 1, copies)

        # The reminder stands above the new text; the list scrolls up to it.
        def reminders_confirm(tree):
            row = reader.find(tree, role="list item", where=lambda e: mark in e["name"]
                              and "Friday works" not in e["name"])
            return row and reader.find(row, role="push button",
                                       where=lambda e: e["name"].startswith("Confirm, "))
        confirm = app.scroll_into_view(reminders_confirm)
        self.assertEqual(confirm["name"], "Confirm, " + APPOINTMENT)
        app.act_on(confirm, "Press")
        question = app.wait_for_element(role="alert")
        self.assertEqual([b["name"] for b in question["children"]], ["NO", "Yes"])
        app.press("Yes", role="push button")
        app.wait_for_element(role="list item",
                             where=lambda e: mark in e["name"] and "CONFIRMED" in e["name"])

        answered = reader.wait_for("the reminder's answer", lambda: (
            lambda record: record if record.get("answered") else None)(
                backend.get("Message", reminder_id)), WAIT_SECONDS)
        self.assertIs(answered["confirmed"], True)
        self.assertIs(answered["read"], True)
        answers = reader.wait_for("the answer record", lambda: backend.find(
            "Covid19SigConfirmation", {"parentID": PARENT, "VDate": answered["MDate"],
                                       "confirmed": 1}, since=started), WAIT_SECONDS)
        self.assertEqual(len(answers), 1, answers)
        notice = "Appointment for Sofía Peña on %s has been confirmed" % APPOINTMENT
        notices = reader.wait_for("the office's notice to Lucía", lambda: backend.find(
            "Message", {"senderID": OFFICE, "receiverID": THERAPIST, "text": notice},
            since=started), WAIT_SECONDS)
        self.assertEqual(len(notices), 1, notices)

        app.press("< Back", role="push button")
        app.wait_for_element(where=lucia_row)


if __name__ == "__main__":
    APP = reader.app_of_test(__doc__)
    unittest.main()
