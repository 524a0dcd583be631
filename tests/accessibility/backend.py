"""The local backend as the devserver's own tools read it: with its master key, from the settings
file the app was built with (QMV_SETTINGS, else config/local.json). The key never leaves this
process: it is neither printed nor handed to the app."""

import datetime
import json
import os
import time
import urllib.parse
import urllib.request

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OFFICE = 156


def iso_now():
    """The backend's clock form, for createdAt comparisons."""
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


class Backend:
    def __init__(self):
        path = os.environ.get("QMV_SETTINGS") or os.path.join(ROOT, "config", "local.json")
        with open(path) as settings_file:
            settings = json.load(settings_file)
        self.url = settings["backend"]["url"]
        self._headers = {"X-Parse-Application-Id": settings["backend"]["applicationId"],
                         "X-Parse-Master-Key": settings["devserver"]["masterKey"],
                         "Content-Type": "application/json"}

    def _call(self, method, path, body=None, query=None):
        url = self.url + path + ("?" + urllib.parse.urlencode(query) if query else "")
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(url, data=data, headers=self._headers, method=method)
        with urllib.request.urlopen(request, timeout=30) as answer:
            return json.load(answer)

    def find(self, class_name, where, since=None):
        """The records of the class that match, made at or after the time `since` (iso_now())."""
        if since is not None:
            where = dict(where, createdAt={"$gte": {"__type": "Date", "iso": since}})
        return self._call("GET", "classes/" + class_name,
                          query={"where": json.dumps(where), "limit": "100"})["results"]

    def get(self, class_name, object_id):
        return self._call("GET", "classes/%s/%s" % (class_name, object_id))

    def create(self, class_name, fields):
        return self._call("POST", "classes/" + class_name, fields)["objectId"]

    def fresh_broadcast(self, parent, mark):
        """An unread broadcast of today to the parent, so that the broadcasts come up after a
        sign-in whatever the runs before read."""
        now = time.localtime()
        return self.create("Message", {
            "parentSenderID": OFFICE, "parentReceiverID": parent,
            "senderName": "Tamsorn Therapy Services",
            "text": "The waiting room gets new chairs (%s).\nLa sala de espera tiene sillas nuevas."
                    % mark,
            "dateTime": time.strftime("%-m/%-d/%y, %-I:%M %p", now),
            "MDate": time.strftime("%Y-%m-%d", now), "read": False, "onUpdate": 1.56})

    def fresh_reminder(self, parent, therapist, appointment, mark):
        """A reminder of today from Lucía to the parent, so that each run has one to answer
        whatever the runs before it answered; `mark` tells this run's apart."""
        now = time.localtime()
        return self.create("Message", {
            "parentSenderID": therapist, "parentReceiverID": parent, "senderName": "lucia",
            "text": "Appointment Reminder:\n\n\n\nSofía has therapy on Friday at 5:15 PM (%s)."
                    "addconfirmdeclinebuttons" % mark,
            "dateTime": time.strftime("%-m/%-d/%y, %-I:%M %p", now),
            "MDate": time.strftime("%Y-%m-%d", now), "read": False, "reminder": 1,
            "apptTime": appointment, "fromTID": therapist, "ptName": "Sofía Peña",
            "saturdayReminder": 0, "pid": 1001, "onUpdate": 1.56})
