#!/usr/bin/env python3
"""A stand-in for CamPay's collection API on 127.0.0.1, for the tests.

It answers the three calls the till makes, under any path prefix (so that tests can tell the
production origin from the demonstration one):

  POST <prefix>/api/collect/             {"amount": "<digits>", "currency": "XAF", "from": "2376…",
                                          "description": …, "external_reference": …}
                                         -> {"reference": "<uuid>", "ussd_code": …, "operator": …}
  GET  <prefix>/api/transaction/<ref>/   -> {"reference": ref, "status": "PENDING" | "SUCCESSFUL" | "FAILED", …}
  GET  <prefix>/api/balance/             -> {"total_balance": …, "currency": "XAF"}

Every call needs "authorization: Token <token>" (else 401). A collect with a bad number gets 400
with "error_code" ER101; an unknown reference 404.

It is driven through its standard input, one JSON command a line, each answered by one JSON line
on its standard output (after the first line, "PORT <n>"):

  {"cmd": "token", "value": "…"}                 the accepted token
  {"cmd": "statuses", "value": ["PENDING", …]}   the answers of the next transactions' status
                                                 queries, in turn (the last one repeats)
  {"cmd": "balance", "value": <any JSON>}        the "total_balance" value; null leaves it out
  {"cmd": "fault", "route": "collect" | "transaction" | "balance",
   "status": 500, "body": "", "content_type": "text/html", "delay_ms": 0}
                                                 the next call of that route gets this answer
                                                 (status 0: the normal answer, after the delay)
  {"cmd": "requests"}                            every call so far: method, path, headers, body
Closing the standard input stops the server.
"""

import json
import re
import threading
import time
import uuid

from json_http_stand_in import JsonHandler, serve

lock = threading.Lock()
state = {
    "token": "",
    "statuses": ["PENDING", "SUCCESSFUL"],
    "balance": 12500,
    "faults": {"collect": [], "transaction": [], "balance": []},
    "transactions": {},
    "requests": [],
}

ROUTES = [
    ("POST", re.compile(r"^(?P<prefix>.*)/api/collect/$"), "collect"),
    ("GET", re.compile(r"^(?P<prefix>.*)/api/transaction/(?P<ref>[^/]*)/$"), "transaction"),
    ("GET", re.compile(r"^(?P<prefix>.*)/api/balance/$"), "balance"),
]


class Handler(JsonHandler):
    def handle_call(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        with lock:
            state["requests"].append({
                "method": method,
                "path": self.path,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": raw.decode("utf-8", "replace"),
            })
        for route_method, pattern, route in ROUTES:
            match = pattern.match(self.path)
            if match and route_method == method:
                break
        else:
            return self.answer(404, {"message": "Not found"})

        with lock:
            fault = state["faults"][route].pop(0) if state["faults"][route] else None
        if fault:
            time.sleep(fault.get("delay_ms", 0) / 1000.0)
            if fault.get("status", 0):
                body = fault.get("body", "")
                return self.answer(fault["status"], body.encode("utf-8") if isinstance(body, str) else body,
                                   fault.get("content_type", "application/json"))

        if self.headers.get("Authorization") != "Token " + state["token"]:
            return self.answer(401, {"detail": "Invalid token"})

        if route == "collect":
            try:
                payload = json.loads(raw.decode("utf-8"))
            except ValueError:
                return self.answer(400, {"message": "Invalid JSON"})
            if not isinstance(payload.get("amount"), str) or not payload["amount"].isdigit():
                return self.answer(400, {"error_code": "ER201", "message": "Invalid amount"})
            if payload.get("currency") != "XAF":
                return self.answer(400, {"message": "Invalid currency"})
            if not re.fullmatch(r"2376\d{8}", str(payload.get("from", ""))):
                return self.answer(400, {"error_code": "ER101", "message": "Invalid phone number"})
            reference = str(uuid.uuid4())
            with lock:
                state["transactions"][reference] = list(state["statuses"])
            return self.answer(200, {"reference": reference, "ussd_code": "*126#", "operator": "MTN"})

        if route == "transaction":
            reference = match.group("ref")
            with lock:
                queue = state["transactions"].get(reference)
                if queue is None:
                    status = None
                elif len(queue) > 1:
                    status = queue.pop(0)
                else:
                    status = queue[0]
            if status is None:
                return self.answer(404, {"message": "Transaction introuvable"})
            return self.answer(200, {"reference": reference, "status": status, "currency": "XAF"})

        body = {"currency": "XAF"}
        if state["balance"] is not None:
            body["total_balance"] = state["balance"]
        return self.answer(200, body)

    def do_GET(self):
        self.handle_call("GET")

    def do_POST(self):
        self.handle_call("POST")


def run_command(command):
    reply = {"ok": True}
    with lock:
        name = command["cmd"]
        if name == "token":
            state["token"] = command["value"]
        elif name == "statuses":
            state["statuses"] = command["value"]
        elif name == "balance":
            state["balance"] = command["value"]
        elif name == "fault":
            state["faults"][command["route"]].append(command)
        elif name == "requests":
            reply = {"requests": state["requests"]}
    return reply


def main():
    serve(Handler, run_command)


if __name__ == "__main__":
    main()
