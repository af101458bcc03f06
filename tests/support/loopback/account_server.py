#!/usr/bin/env python3
"""A stand-in for the OStrel account server on 127.0.0.1, for the tests.

Usage: account_server.py [--cert FILE --key FILE]   (with both: HTTPS, else plain HTTP)

It answers every request of the desktop's protocol, under any path prefix followed by "/api/v1/"
(so a server under a sub-folder works too), with JSON bodies:

  POST devices/register    {"email", "password", "device_id", "device_name", "platform",
                            "app_version", "short_code"?, "join"?}
                           -> {"token", "account": {"email", "company"}, "short_code"}
                           Wrong e-mail or password: 401 "invalid_credentials". A known device id
                           keeps its code; a new one gets P01, P02... in order of registration in
                           its organisation. Each registration issues a new token for the device.
  POST devices/unregister  -> {}  (the token stops working)
  POST sync/push           {"operations": [{"id", "entity_type", "entity_id", "operation",
                            "payload"}]} -> {"results": [{"id", "status", "server"?}]}
                           An operation is applied when its payload's "version" is above the
                           server's row (or the row is new): the row is stored and appended to
                           the organisation's change log with the next sequence number, and the
                           answer is "applied" with the stored "version". An operation id seen
                           before is not applied again: "applied" with the version stored then.
                           Else the answer is "conflict" with "server": {"version", "deleted",
                           "payload"}.
  GET  sync/pull?since=&limit=
                           -> {"changes": [{"seq", "entity_type", "entity_id", "version",
                               "deleted", "payload"}], "cursor", "has_more"}
  POST files/<id>?sha256=&...   raw bytes;  DELETE files/<id>;  GET files?since=&limit=;
  GET  files/<id> (raw bytes)
  POST backups?sha256=&schema_version=&app_version=   raw bytes -> {"backup": entry};
  GET  backups -> {"backups", "usage", "quota"};  GET backups/<id> (raw bytes)
  GET  app/latest -> {"version", "url", "sha256", "notes"}
  GET  /downloads/<name>   the bytes of an installer file that a test named (outside "api/v1/",
                           as a release's "url" points anywhere), served as the test asked

Files and backups are kept per organisation; an upload past the quota gets 413 "quota_exceeded".
Requests with a token need "authorization: Bearer <token>": an unknown token gets 401
"unauthenticated", the token of a revoked device 401 "device_revoked".

It is driven through its standard input, one JSON command a line, each answered by one JSON line
on its standard output (after the first line, "PORT <n>"):

  {"cmd": "account", "email", "password", "company"}   creates an account (its organisation)
  {"cmd": "answer", "route": <route>, "status": 0, "body": "", "content_type": "application/json",
   "delay_ms": 0, "drop": [indexes], "drop_all": false, "reverse": false, "extra": [results],
   "times": 1, "cut_after": -1, "limit": 0}
      the next answer(s) of that route: status 0 gives the normal answer (after the delay), with
      the push's results at those operation indexes (or all of them) dropped, the list reversed,
      extra results appended, a pull's page as long as "limit" whatever was asked, and with "cut_after" >= 0 only that many bytes of its body sent before the
      connection closes (its length announced whole); any other status gives that status and body. Routes: register, unregister, push,
      pull, file_upload, file_delete, files, file_download, backup_upload, backups,
      backup_download, latest.
  {"cmd": "revoke", "device_id"}       that device's token now answers "device_revoked"
  {"cmd": "quota", "email", "value"}   the organisation's quota in bytes
  {"cmd": "latest", "value": {...}}    the answer of app/latest
  {"cmd": "installer", "name", "file", "status": 200, "length": true, "chunk": 65536,
   "delay_ms": 0, "cut_after": null}
      GET /downloads/<name> answers the bytes of that file on disk: with or without a
      Content-Length, in chunks with a pause between them, the connection closed after
      "cut_after" bytes when set; any other status answers it with an empty body
  {"cmd": "row", "email", "entity_type", "entity_id"}   -> {"row": the server's row or null}
  {"cmd": "log", "email"}              -> {"log": the organisation's change log}
  {"cmd": "inject", "email", "changes": [...]}   appends those elements to the change log as
                                       they are (hostile ones included), each given the next "seq"
  {"cmd": "requests"}                  every request so far: method, path, query, headers, body
                                       (text, or "<n bytes>" for raw uploads)
Closing the standard input stops the server.
"""

import argparse
import hashlib
import json
import os
import re
import secrets
import socket
import ssl
import threading
import time
from datetime import datetime, timezone
from urllib.parse import parse_qs, urlsplit

from json_http_stand_in import JsonHandler, serve

lock = threading.Lock()
state = {
    "accounts": {},      # e-mail -> {"password", "company", "org"}
    "orgs": {},          # org id -> organisation (below)
    "tokens": {},        # token -> (org id, device id)
    "answers": {},       # route -> [answer]
    "latest": {"version": "1.0.0", "url": "", "sha256": "", "notes": ""},
    "installers": {},    # name -> {"file", "status", "length", "chunk", "delay_ms", "cut_after"}
    "requests": [],
}


def new_org(company):
    return {
        "company": company,
        "devices": {},   # device id -> {"code", "name", "platform", "revoked"}
        "rows": {},      # (entity_type, entity_id) -> {"version", "deleted", "payload"}
        "log": [],       # [{"seq", "entity_type", "entity_id", "version", "deleted", "payload"}]
        "applied": {},   # operation id -> the version it stored
        "files": {},     # id -> {"meta", "data", "seq", "deleted"}
        "file_seq": 0,
        "backups": [],   # [{"entry", "data"}]
        "quota": 1 << 30,
    }


ROUTES = [
    ("POST", r"devices/register", "register"),
    ("POST", r"devices/unregister", "unregister"),
    ("POST", r"sync/push", "push"),
    ("GET", r"sync/pull", "pull"),
    ("POST", r"files/(?P<id>[^/]+)", "file_upload"),
    ("DELETE", r"files/(?P<id>[^/]+)", "file_delete"),
    ("GET", r"files", "files"),
    ("GET", r"files/(?P<id>[^/]+)", "file_download"),
    ("POST", r"backups", "backup_upload"),
    ("GET", r"backups", "backups"),
    ("GET", r"backups/(?P<id>[^/]+)", "backup_download"),
    ("GET", r"app/latest", "latest"),
]
PATTERNS = [(m, re.compile(r"^(?P<prefix>.*)/api/v1/" + p + r"$"), r) for m, p, r in ROUTES]


def now_text():
    return datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def as_int(value, default=0):
    if isinstance(value, bool):
        return default
    if isinstance(value, (int, float)):
        return int(value)
    return default


def usage(org):
    files = sum(len(f["data"]) for f in org["files"].values() if not f["deleted"])
    return files + sum(len(b["data"]) for b in org["backups"])


class Handler(JsonHandler):
    cut_after = -1

    def answer(self, status, body, content_type="application/json", cut_after=-1):
        return JsonHandler.answer(self, status, body, content_type, self.cut_after)

    def refuse(self, status, code, message):
        return self.answer(status, {"code": code, "message": message})

    def handle_call(self, method):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        parts = urlsplit(self.path)
        query = {k: v[0] for k, v in parse_qs(parts.query, keep_blank_values=True).items()}
        is_json = (self.headers.get("Content-Type") or "").startswith("application/json")
        with lock:
            state["requests"].append({
                "method": method,
                "path": parts.path,
                "query": query,
                "headers": {k.lower(): v for k, v in self.headers.items()},
                "body": raw.decode("utf-8", "replace") if is_json or not raw else "<%d bytes>" % len(raw),
            })
        if method == "GET" and parts.path.startswith("/downloads/"):
            return self.serve_installer(parts.path[len("/downloads/"):])
        for route_method, pattern, route in PATTERNS:
            match = pattern.match(parts.path)
            if match and route_method == method:
                break
        else:
            return self.answer(404, {"message": "Not found"})

        with lock:
            queue = state["answers"].get(route) or []
            planned = None
            if queue:
                planned = queue[0]
                planned["times"] = planned.get("times", 1) - 1
                if planned["times"] <= 0:
                    queue.pop(0)
        if planned:
            time.sleep(planned.get("delay_ms", 0) / 1000.0)
            self.cut_after = int(planned.get("cut_after", -1))
            if planned.get("status", 0):
                body = planned.get("body", "")
                return self.answer(planned["status"], body.encode("utf-8"),
                                   planned.get("content_type", "application/json"))

        body = None
        if is_json and raw:
            try:
                body = json.loads(raw.decode("utf-8"))
            except ValueError:
                return self.refuse(400, "bad_json", "Invalid JSON")

        if route == "register":
            return self.register(body or {})
        if route == "latest":
            with lock:
                return self.answer(200, state["latest"])

        with lock:
            auth = self.headers.get("Authorization") or ""
            holder = state["tokens"].get(auth[7:]) if auth.startswith("Bearer ") else None
            if holder is None:
                return self.refuse(401, "unauthenticated", "Session invalide.")
            org = state["orgs"][holder[0]]
            device = org["devices"].get(holder[1])
            if device is None or device["revoked"]:
                return self.refuse(401, "device_revoked", "Ce poste a été retiré du compte.")
            return getattr(self, "route_" + route)(org, holder, body, raw, query, match, planned or {})

    def serve_installer(self, name):
        with lock:
            served = state["installers"].get(name)
        if served is None or served.get("status", 200) != 200:
            return self.answer(served.get("status", 404) if served else 404, b"", "text/plain")
        with open(served["file"], "rb") as source:
            size = os.fstat(source.fileno()).st_size
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if served.get("length", True):
                self.send_header("Content-Length", str(size))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            left = served.get("cut_after")
            chunk = max(1, int(served.get("chunk", 65536)))
            while True:
                if left is not None and left <= 0:
                    break
                data = source.read(chunk if left is None else min(chunk, left))
                if not data:
                    break
                self.wfile.write(data)
                self.wfile.flush()
                if left is not None:
                    left -= len(data)
                if served.get("delay_ms"):
                    time.sleep(served["delay_ms"] / 1000.0)
        if left is not None:
            # Cut short: the connection ends without the rest (and without TLS's closing word).
            self.connection.shutdown(socket.SHUT_RDWR)

    def register(self, body):
        with lock:
            account = state["accounts"].get(str(body.get("email", "")).strip().lower())
            if account is None or account["password"] != body.get("password"):
                return self.refuse(401, "invalid_credentials", "E-mail ou mot de passe incorrect.")
            device_id = body.get("device_id")
            if not isinstance(device_id, str) or not device_id:
                return self.answer(422, {"message": "Données invalides.",
                                         "errors": {"device_id": ["L'identifiant du poste est requis."]}})
            org = state["orgs"][account["org"]]
            device = org["devices"].get(device_id)
            if device is None:
                device = {"code": "P%02d" % (len(org["devices"]) + 1), "revoked": False}
                org["devices"][device_id] = device
            device["name"] = body.get("device_name")
            device["platform"] = body.get("platform")
            device["revoked"] = False
            token = secrets.token_hex(24)
            state["tokens"][token] = (account["org"], device_id)
            return self.answer(200, {
                "token": token,
                "account": {"email": account["email"], "company": account["company"]},
                "short_code": device["code"],
            })

    def route_unregister(self, org, holder, body, raw, query, match, planned):
        for token, owner in list(state["tokens"].items()):
            if owner == holder:
                del state["tokens"][token]
        return self.answer(200, {})

    def route_push(self, org, holder, body, raw, query, match, planned):
        operations = (body or {}).get("operations")
        if not isinstance(operations, list):
            return self.answer(422, {"message": "Lot invalide.", "errors": {"operations": ["Liste requise."]}})
        results = []
        for index, op in enumerate(operations):
            key = (op.get("entity_type"), op.get("entity_id"))
            payload = op.get("payload") if isinstance(op.get("payload"), dict) else {}
            version = as_int(payload.get("version"))
            current = org["rows"].get(key)
            op_id = op.get("id")
            if isinstance(op_id, str) and op_id in org["applied"]:
                # Sent again after a lost answer: already done.
                result = {"id": op_id, "status": "applied", "version": org["applied"][op_id]}
            elif current is None or version > current["version"]:
                deleted = payload.get("deletedAt") is not None
                org["rows"][key] = {"version": version, "deleted": deleted, "payload": payload}
                org["log"].append({"seq": len(org["log"]) + 1, "entity_type": key[0], "entity_id": key[1],
                                   "version": version, "deleted": deleted, "payload": payload})
                if isinstance(op_id, str):
                    org["applied"][op_id] = version
                result = {"id": op_id, "status": "applied", "version": version}
            else:
                result = {"id": op.get("id"), "status": "conflict", "server": current}
            if not planned.get("drop_all") and index not in planned.get("drop", []):
                results.append(result)
        if planned.get("reverse"):
            results.reverse()
        results.extend(planned.get("extra", []))
        return self.answer(200, {"results": results})

    def route_pull(self, org, holder, body, raw, query, match, planned):
        since = int(query.get("since", "0") or 0)
        limit = max(1, int(planned.get("limit") or query.get("limit", "500") or 500))
        after = [c for c in org["log"] if c["seq"] > since]
        page = after[:limit]
        cursor = page[-1]["seq"] if page else max(since, len(org["log"]))
        return self.answer(200, {"changes": page, "cursor": cursor, "has_more": len(after) > limit})

    def route_file_upload(self, org, holder, body, raw, query, match, planned):
        if hashlib.sha256(raw).hexdigest() != query.get("sha256"):
            return self.answer(422, {"message": "Empreinte incorrecte.", "errors": {"sha256": ["Empreinte incorrecte."]}})
        if usage(org) + len(raw) > org["quota"]:
            return self.refuse(413, "quota_exceeded", "Espace de stockage en ligne plein.")
        org["file_seq"] += 1
        meta = {k: query.get(k) for k in ("establishment_id", "user_id", "entity_type", "entity_id", "file_name",
                                          "mime_type", "caption")}
        meta.update({"id": match.group("id"), "sha256": query.get("sha256"), "created_at": now_text()})
        org["files"][match.group("id")] = {"meta": meta, "data": raw, "seq": org["file_seq"], "deleted": False}
        return self.answer(200, {})

    def route_file_delete(self, org, holder, body, raw, query, match, planned):
        stored = org["files"].get(match.group("id"))
        if stored is None:
            return self.refuse(404, "not_found", "Fichier introuvable.")
        org["file_seq"] += 1
        stored.update({"deleted": True, "seq": org["file_seq"]})
        return self.answer(200, {})

    def route_files(self, org, holder, body, raw, query, match, planned):
        since = int(query.get("since", "0") or 0)
        limit = max(1, int(query.get("limit", "100") or 100))
        after = sorted((f for f in org["files"].values() if f["seq"] > since), key=lambda f: f["seq"])
        page = after[:limit]
        files = [dict(f["meta"], deleted=f["deleted"]) for f in page]
        cursor = page[-1]["seq"] if page else max(since, org["file_seq"])
        return self.answer(200, {"files": files, "cursor": cursor, "has_more": len(after) > limit})

    def route_file_download(self, org, holder, body, raw, query, match, planned):
        stored = org["files"].get(match.group("id"))
        if stored is None or stored["deleted"]:
            return self.refuse(404, "not_found", "Fichier introuvable.")
        return self.answer(200, stored["data"], "application/octet-stream")

    def route_backup_upload(self, org, holder, body, raw, query, match, planned):
        if hashlib.sha256(raw).hexdigest() != query.get("sha256"):
            return self.answer(422, {"message": "Empreinte incorrecte.", "errors": {"sha256": ["Empreinte incorrecte."]}})
        if usage(org) + len(raw) > org["quota"]:
            return self.refuse(413, "quota_exceeded", "Espace de stockage en ligne plein.")
        device = org["devices"].get(holder[1], {})
        entry = {"id": len(org["backups"]) + 1, "file_name": "ostrel-%d.sqlite" % (len(org["backups"]) + 1),
                 "size": len(raw), "sha256": query.get("sha256"), "created_at": now_text(),
                 "device_name": device.get("name"), "schema_version": query.get("schema_version"),
                 "app_version": query.get("app_version")}
        org["backups"].append({"entry": entry, "data": raw})
        return self.answer(200, {"backup": entry})

    def route_backups(self, org, holder, body, raw, query, match, planned):
        return self.answer(200, {"backups": [b["entry"] for b in org["backups"]], "usage": usage(org),
                                 "quota": org["quota"]})

    def route_backup_download(self, org, holder, body, raw, query, match, planned):
        for stored in org["backups"]:
            if str(stored["entry"]["id"]) == match.group("id"):
                return self.answer(200, stored["data"], "application/octet-stream")
        return self.refuse(404, "not_found", "Sauvegarde introuvable.")

    def do_GET(self):
        self.handle_call("GET")

    def do_POST(self):
        self.handle_call("POST")

    def do_DELETE(self):
        self.handle_call("DELETE")


def org_of(email):
    return state["orgs"][state["accounts"][email.strip().lower()]["org"]]


def run_command(command):
    kind = command.get("cmd")
    with lock:
        if kind == "account":
            email = command["email"].strip().lower()
            org_id = "org-%d" % (len(state["orgs"]) + 1)
            state["orgs"][org_id] = new_org(command.get("company"))
            state["accounts"][email] = {"email": command["email"].strip(), "password": command["password"],
                                        "company": command.get("company"), "org": org_id}
            return {"ok": True}
        if kind == "answer":
            answer = {k: v for k, v in command.items() if k not in ("cmd", "route")}
            state["answers"].setdefault(command["route"], []).append(answer)
            return {"ok": True}
        if kind == "revoke":
            for org in state["orgs"].values():
                if command["device_id"] in org["devices"]:
                    org["devices"][command["device_id"]]["revoked"] = True
            return {"ok": True}
        if kind == "quota":
            org_of(command["email"])["quota"] = int(command["value"])
            return {"ok": True}
        if kind == "installer":
            state["installers"][command["name"]] = {k: v for k, v in command.items() if k not in ("cmd", "name")}
            return {"ok": True}
        if kind == "latest":
            state["latest"] = command["value"]
            return {"ok": True}
        if kind == "row":
            row = org_of(command["email"])["rows"].get((command["entity_type"], command["entity_id"]))
            return {"row": row}
        if kind == "log":
            return {"log": org_of(command["email"])["log"]}
        if kind == "inject":
            log = org_of(command["email"])["log"]
            for change in command["changes"]:
                entry = dict(change) if isinstance(change, dict) else {"value": change}
                entry["seq"] = len(log) + 1
                log.append(entry)
            return {"ok": True}
        if kind == "requests":
            return {"requests": state["requests"]}
    return {"error": "unknown command"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert")
    parser.add_argument("--key")
    options = parser.parse_args()

    context = None
    if options.cert and options.key:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(options.cert, options.key)
    serve(Handler, run_command, context)


if __name__ == "__main__":
    main()
