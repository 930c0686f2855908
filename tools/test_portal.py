#!/usr/bin/env python3
"""A small stand-in for the audit portal's REST API, for the synchronisation
tests and the benchmark. Python standard library only.

    test_portal.py FIXTURE_FOLDER

Listens on 127.0.0.1 on a free port and prints "PORT <n>" on its first
output line. It stops when its standard input closes or after ten idle
minutes, so it never outlives the test that started it. A fixture folder
that does not exist is refused; a request body that cannot be read gets
HTTP 400 with the reason.

Fixture folder:
    users.json            {"alice": {"password", "token", "userID", "fullName", "profile": {...}}}
    ValueListTypes.json   JSON array
    MappingGroups.json    JSON array
    ValueListItems.json   {"<classIdentifier>": [...]}
    ValueListItems/<classIdentifier>.json
                          one class's items, served byte for byte (its
                          numbers as written) instead of ValueListItems.json
    AssignedPrograms.json JSON array of {"id", "title", "description"}
    programs/<id>.json    one program object
    catalog/              packed into a ZIP archive per request
    AssignedFiles.json    JSON array of file descriptors
    files/<id>.json       one audit file (domain JSON)
                          (an uploaded file must be one too: its document
                          is checked and refused with HTTP 400 otherwise)
    photos/<name>         photo and logo files, served by name

Test controls (outside /cde/v1/):
    POST /_test/faults    body: a JSON array of rules {"call", "count", "kind"}
                          (replaces the rules; count -1 = always). Kinds:
                          "status:NNN" (answered {"error": "fault"}, or
                          the rule's member "body" when it has one),
                          "delay" (no answer: the request is held until
                          the client gives up and closes the connection),
                          "short" (half the answer, then the
                          connection closes), "short:<n>" (n bytes of a
                          text answer promised twice as long, then the
                          connection closes), "badjson", "shape",
                          "zip-dotdot", "zip-absolute", "zip-link",
                          "name:<text>" (a hostile name in the answer),
                          "slow" (the body in 30 parts, 0.05 s apart,
                          1.5 s in all), "trickle" (the headers, then a
                          byte of the body every 0.05 s until the client
                          closes the connection), "zip-bomb:<MiB>" (the catalog
                          gains an entry of that many MiB of zeros),
                          "zip-understated:<MiB>" (the same, its headers
                          saying it holds one byte), "zip-cut:<n>" (the
                          catalog's first n bytes, a whole answer; 0: an
                          empty one), "zip-without:<name>" (the catalog
                          without that file; "*": an archive of no
                          entries), "zip-damaged" (its first entry's data
                          changed, so its check sum fails),
                          "zip-folder-index" (a folder in place of the
                          search index "searchIndex.csv"),
                          "zip-twice:<name>" (the catalog and a second,
                          empty entry of that name), "zip-empty:<name>"
                          (that file of the catalog empty; "*": every
                          file but the search index), "zip-index:<text>"
                          (the search index holding that text),
                          "set:<member>=<JSON>" and "drop:<member>" (a
                          member of the answer's JSON object changed or
                          left out), "repeat:<n>" (the first element of
                          the answer's JSON array n times),
                          "nest:<path>=<n>" (the value at a path of
                          members and array indexes, "0.fileInfo.x", made
                          n arrays nested in each other),
                          "raw:<path>=<text>" (the value at such a path
                          written as the text, as it is: "1e400", or a
                          number of 10,000 digits).
    GET  /_test/requests  the calls received, oldest first
    POST /_test/reset     forgets the calls and the rules
"""
import base64
import io
import json
import os
import socket
import sys
import struct
import threading
import time
import warnings
import zipfile
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qsl

PREFIX = "/cde/v1/"
SLOW_PARTS = 30
SLOW_GAP_SECONDS = 0.05
MIB = 1 << 20
IDLE_LIMIT = 600.0


class Portal:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.requests = []
        self.rules = []
        self.last_activity = time.monotonic()
        self.tokens = {}

    def path(self, *parts):
        return os.path.join(self.folder, *parts)

    def load(self, *parts, default=None):
        p = self.path(*parts)
        if not os.path.exists(p):
            return default
        with open(p, "rb") as f:
            return json.loads(f.read().decode("utf-8"))

    def users(self):
        return self.load("users.json", default={})

    def take_fault(self, call):
        """The first rule for the call that is not used up, or None."""
        with self.lock:
            for rule in self.rules:
                if rule.get("call") == call and rule.get("count", 1) != 0:
                    if rule.get("count", 1) > 0:
                        rule["count"] = rule.get("count", 1) - 1
                    return rule
        return None


class BadRequest(Exception):
    """A request body that cannot be read: answered with HTTP 400."""


def json_body(body, what):
    try:
        value = json.loads(body.decode("utf-8") or "null")
    except (UnicodeDecodeError, ValueError) as e:
        raise BadRequest("%s cannot be read as JSON: %s" % (what, e))
    return value


def gf2_times(mat, vec):
    total, i = 0, 0
    while vec:
        if vec & 1:
            total ^= mat[i]
        vec >>= 1
        i += 1
    return total


def crc32_combine(crc1, crc2, len2):
    """The CRC-32 of two pieces joined, from their CRCs and the second
    piece's length (zlib's method: the zero operator squared up)."""
    odd = [0xEDB88320] + [1 << n for n in range(31)]
    even = [gf2_times(odd, odd[n]) for n in range(32)]
    odd = [gf2_times(even, even[n]) for n in range(32)]
    while len2:
        even = [gf2_times(odd, odd[n]) for n in range(32)]
        if len2 & 1:
            crc1 = gf2_times(even, crc1)
        len2 >>= 1
        if not len2:
            break
        odd = [gf2_times(even, even[n]) for n in range(32)]
        if len2 & 1:
            crc1 = gf2_times(odd, crc1)
        len2 >>= 1
    return crc1 ^ crc2


def zeros_entry(mib):
    """Raw deflate data, CRC-32 and size of mib MiB of zeros, made from one
    compressed MiB repeated (each flushed to a byte boundary), so a
    gigabyte costs no gigabyte of work."""
    block = bytes(MIB)
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    c.compress(block)
    c.flush(zlib.Z_FULL_FLUSH)
    part = c.compress(block) + c.flush(zlib.Z_FULL_FLUSH)
    data = part * mib + c.flush()
    # The CRC of the zeros from those of 1, 2, 4 ... MiB of zeros.
    crc, piece, length, n = 0, zlib.crc32(block), MIB, mib
    while n:
        if n & 1:
            crc = crc32_combine(crc, piece, length)
        piece = crc32_combine(piece, piece, length)
        length *= 2
        n >>= 1
    return data, crc, mib * MIB


def raw_zip(entries):
    """A ZIP archive of (name, deflated data, crc, size) entries, written by
    hand: the standard library cannot store data compressed elsewhere."""
    out, central = io.BytesIO(), io.BytesIO()
    for name, data, crc, size in entries:
        n = name.encode("utf-8")
        offset = out.tell()
        out.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, 0, 0x21, crc, len(data), size, len(n), 0))
        out.write(n)
        out.write(data)
        central.write(struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, 8, 0, 0x21, crc, len(data), size,
                                  len(n), 0, 0, 0, 0, 0, offset))
        central.write(n)
    start = out.tell()
    out.write(central.getvalue())
    out.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central.getvalue()),
                          start, 0))
    return out.getvalue()


def deflated(data):
    c = zlib.compressobj(6, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


_bombs = {}


def bomb_zip(folder, mib, understated=False):
    """The catalog with an entry "bomb.csv" of mib MiB of zeros; its
    headers say it holds one byte when understated."""
    if mib not in _bombs:
        _bombs[mib] = zeros_entry(mib)
    entries = []
    if os.path.isdir(folder):
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                raw = f.read()
            entries.append((name, deflated(raw), zlib.crc32(raw), len(raw)))
    data, crc, size = _bombs[mib]
    entries.append(("bomb.csv", data, crc, 1 if understated else size))
    return raw_zip(entries)


def damaged(archive):
    """The archive with the first byte of its first entry's data changed:
    the entry's check sum no longer fits (the entries are stored)."""
    data = bytearray(archive)
    name_length, extra_length = struct.unpack("<HH", data[26:30])
    data[30 + name_length + extra_length] ^= 0xFF
    return bytes(data)


def catalog_zip(folder, fault):
    if fault and fault.startswith("zip-bomb:"):
        return bomb_zip(folder, int(fault[len("zip-bomb:"):]))
    if fault and fault.startswith("zip-understated:"):
        return bomb_zip(folder, int(fault[len("zip-understated:"):]), understated=True)
    if fault and fault.startswith("zip-cut:"):
        return catalog_zip(folder, None)[:int(fault[len("zip-cut:"):])]
    left_out = fault[len("zip-without:"):] if fault and fault.startswith("zip-without:") else None
    if fault == "zip-folder-index":
        left_out = "searchIndex.csv"
    emptied = fault[len("zip-empty:"):] if fault and fault.startswith("zip-empty:") else None
    index = fault[len("zip-index:"):].encode("utf-8") if fault and fault.startswith("zip-index:") else None
    buf = io.BytesIO()
    method = zipfile.ZIP_STORED if fault == "zip-damaged" else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(buf, "w", method) as z:
        if os.path.isdir(folder):
            for name in sorted(os.listdir(folder)):
                if left_out in (name, "*"):
                    continue
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                if emptied == name or (emptied == "*" and name != "searchIndex.csv"):
                    data = b""
                if index is not None and name == "searchIndex.csv":
                    data = index
                z.writestr(name, data)
        if fault and fault.startswith("zip-twice:"):
            with warnings.catch_warnings():
                warnings.simplefilter("ignore")  # the standard library warns of a name twice
                z.writestr(fault[len("zip-twice:"):], b"")
        if fault == "zip-folder-index":
            z.writestr("searchIndex.csv/", b"")
        if fault == "zip-dotdot":
            z.writestr("../escaped.csv", "evil\r\n")
        elif fault == "zip-absolute":
            z.writestr("/tmp/escaped_absolute.csv", "evil\r\n")
        elif fault == "zip-link":
            info = zipfile.ZipInfo("link.csv")
            info.create_system = 3
            info.external_attr = (0o120777 << 16)
            z.writestr(info, "../../outside")
    return damaged(buf.getvalue()) if fault == "zip-damaged" else buf.getvalue()


def repeated_first(data, fault):
    """The answer's JSON array with its first element n times."""
    if isinstance(data, (bytes, str)):
        data = json.loads(data)
    if not isinstance(data, list) or not data:
        return data
    return [data[0]] * int(fault[len("repeat:"):]) + data[1:]


def changed_member(data, fault):
    """The answer with one member of its JSON object set ("set:m=JSON") or
    left out ("drop:m")."""
    if isinstance(data, (bytes, str)):
        data = json.loads(data)
    if not isinstance(data, dict):
        return data
    if fault.startswith("set:"):
        member, _, value = fault[4:].partition("=")
        data[member] = json.loads(value)
    else:
        data.pop(fault[5:], None)
    return data


def replaced_at_path(data, path, text):
    """The answer's text (JSON) with the value at a path ("0.fileInfo.x":
    members, and indexes of arrays) written as the text given, as it is."""
    if isinstance(data, (bytes, str)):
        data = json.loads(data)
    marker = "value of the test portal at " + path
    parts = path.split(".")
    target = data
    for part in parts[:-1]:
        target = target[int(part)] if isinstance(target, list) else target.setdefault(part, {})
    if isinstance(target, list):
        target[int(parts[-1])] = marker
    else:
        target[parts[-1]] = marker
    return json.dumps(data).replace(json.dumps(marker), text, 1)


def nested_member(data, fault):
    """The answer's text with the value at a path ("nest:0.fileInfo.x=n")
    made n arrays nested in each other. Written as text: the JSON writer
    would recurse that deep."""
    path, _, depth = fault[len("nest:"):].rpartition("=")
    n = int(depth)
    return replaced_at_path(data, path, "[" * n + "]" * n)


def raw_member(data, fault):
    """The answer's text with the value at a path ("raw:0.fileInfo.x=text")
    written as the text given, as it is: a number of any length or range,
    which no JSON writer would write."""
    path, _, text = fault[len("raw:"):].partition("=")
    return replaced_at_path(data, path, text)


def audit_document_fault(body, file_id):
    """None when body is the domain JSON document of the audit file with
    that id, else what is wrong: the top object an IBF_File with "$id" 1
    and "$selfcontained", entity ids counting up from 1 depth first, back
    references to earlier ids only, type names without the leading T."""
    try:
        doc = json.loads(body.decode("utf-8"))
    except (UnicodeDecodeError, ValueError):
        return "not JSON"
    if not isinstance(doc, dict) or doc.get("$typename") != "IBF_File" or doc.get("$id") != 1 \
            or doc.get("$selfcontained") is not True:
        return "not an audit file document"
    if not isinstance(doc.get("ID"), str) or doc["ID"].strip("{}").lower() != file_id.strip("{}").lower():
        return "the document's ID is not the id of the call"
    seen = []

    def walk(v):
        if isinstance(v, dict):
            if "$ref" in v:
                return None if v["$ref"] in seen else "back reference to an unknown id"
            if "$typename" in v:
                if v.get("$id") != len(seen) + 1:
                    return "ids not numbered depth first"
                if v["$typename"].startswith("T"):
                    return "type name with the leading T"
                seen.append(v["$id"])
            for m in v.values():
                fault = walk(m)
                if fault:
                    return fault
        elif isinstance(v, list):
            for m in v:
                fault = walk(m)
                if fault:
                    return fault
        return None
    return walk(doc)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    portal = None

    def log_message(self, fmt, *args):
        pass

    def setup(self):
        super().setup()
        # Headers and body go out in separate writes: without this, delayed
        # acknowledgements cost every answer some 40 ms.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)

    def handle(self):
        # A client that gave up (time-out, abort) is no error here.
        try:
            super().handle()
        except (BrokenPipeError, ConnectionResetError):
            pass

    def body(self):
        n = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(n) if n else b""

    def send(self, status, data, content_type="application/json", cut=False, slow=False):
        if isinstance(data, (dict, list)):
            data = json.dumps(data).encode("utf-8")
        elif isinstance(data, str):
            data = data.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if cut:
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
            return
        if slow:
            self.wfile.flush()
            step = max(1, -(-len(data) // SLOW_PARTS))
            for i in range(0, len(data), step):
                time.sleep(SLOW_GAP_SECONDS)
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
            return
        self.wfile.write(data)

    def hold(self):
        """Answers nothing until the client closes the connection."""
        self.close_connection = True
        try:
            while self.rfile.read(1):
                pass
        except OSError:
            pass

    def trickle(self):
        """Promises a body and sends a byte of it now and then, until the
        client closes the connection."""
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(1 << 20))
        self.end_headers()
        try:
            while True:
                self.wfile.write(b" ")
                self.wfile.flush()
                time.sleep(SLOW_GAP_SECONDS)
        except OSError:
            pass

    def handle_any(self, method):
        portal = self.portal
        portal.last_activity = time.monotonic()
        parts = urlsplit(self.path)
        query = dict(parse_qsl(parts.query, keep_blank_values=True))
        body = self.body()
        try:
            if parts.path.startswith("/_test/"):
                return self.control(method, parts.path, body)
            return self.service(method, parts, query, body)
        except BadRequest as e:
            return self.send(400, {"error": str(e)})

    def service(self, method, parts, query, body):
        portal = self.portal
        if not parts.path.startswith(PREFIX):
            return self.send(404, {"error": "unknown"})
        call = parts.path[len(PREFIX):]
        with portal.lock:
            portal.requests.append({"method": method, "call": call, "query": query,
                                    "body": body.decode("utf-8", "replace")})
        rule = portal.take_fault(call)
        fault = None if rule is None else str(rule.get("kind", ""))
        if fault is not None and fault.startswith("status:"):
            return self.send(int(fault[7:]), json.dumps(rule.get("body", {"error": "fault"})))
        if fault is not None and fault.startswith("short:"):
            # A text answer that promises twice what it sends.
            return self.send(200, b"E" * (2 * int(fault[6:])), cut=True)
        if fault == "delay":
            return self.hold()
        if fault == "trickle":
            return self.trickle()
        status, data, ctype = self.answer(method, call, query, body, fault)
        if fault == "badjson" and ctype == "application/json":
            data = "{not json"
        if fault == "shape" and ctype == "application/json":
            data = json.dumps("a text where an object or array belongs")
        if fault in ("badjson", "shape") and ctype != "application/json":
            data = b"PK\x03\x04 not an archive"
        if fault and fault.startswith(("set:", "drop:")) and ctype == "application/json":
            data = changed_member(data, fault)
        if fault and fault.startswith("repeat:") and ctype == "application/json":
            data = repeated_first(data, fault)
        if fault and fault.startswith("nest:") and ctype == "application/json":
            data = nested_member(data, fault)
        if fault and fault.startswith("raw:") and ctype == "application/json":
            data = raw_member(data, fault)
        self.send(status, data, ctype, cut=(fault == "short"), slow=(fault == "slow"))

    def control(self, method, path, body):
        portal = self.portal
        if path == "/_test/faults" and method == "POST":
            rules = json_body(body, "the fault rules") or []
            if not isinstance(rules, list) or not all(isinstance(r, dict) for r in rules):
                raise BadRequest("the fault rules are not a JSON array of objects")
            for r in rules:
                kind = str(r.get("kind", ""))
                if kind.startswith("set:"):
                    json_body(kind.partition("=")[2].encode("utf-8"), "the value of " + kind)
            with portal.lock:
                portal.rules = rules
            return self.send(200, {"ok": True})
        if path == "/_test/requests":
            with portal.lock:
                return self.send(200, list(portal.requests))
        if path == "/_test/reset":
            with portal.lock:
                portal.requests = []
                portal.rules = []
            return self.send(200, {"ok": True})
        return self.send(404, {"error": "unknown"})

    def user_for_token(self, query):
        token = query.get("accessToken")
        if token is None:
            return None
        for name, user in self.portal.users().items():
            if user.get("token") == token:
                return user
        return None

    def answer(self, method, call, query, body, fault):
        portal = self.portal
        j = "application/json"
        if call == "Tokens/Token" and method == "POST":
            creds = json_body(body, "the credentials") or {}
            if not isinstance(creds, dict):
                raise BadRequest("the credentials are not a JSON object")
            user = portal.users().get(creds.get("userName"))
            if not user or user.get("password") != creds.get("passWord"):
                return 401, {"error": "denied"}, j
            return 200, {"token": user["token"], "userID": user["userID"],
                         "fullName": user["fullName"]}, j
        user = self.user_for_token(query)
        if user is None:
            return 401, {"error": "denied"}, j
        if call == "Tokens/Token" and method == "DELETE":
            return 200, {}, j
        if call == "Users/User":
            if method == "GET":
                if query.get("id") != user["userID"]:
                    return 404, {"error": "no such user"}, j
                return 200, user.get("profile", {}), j
            return 200, {}, j
        simple = {"ValueListTypes": "ValueListTypes.json",
                  "AreaItemTypes/MappingGroups": "MappingGroups.json",
                  "Programs": "AssignedPrograms.json",
                  "Programs/AssignedPrograms": "AssignedPrograms.json",
                  "Files/AssignedFiles": "AssignedFiles.json",
                  "AreaItems/AllAreaItemCounts": "AreaItemCounts.json"}
        if call in simple and method == "GET":
            return 200, portal.load(simple[call], default=[]), j
        if call == "ValueListItems":
            cls = os.path.basename(query.get("classIdentifier", ""))
            p = portal.path("ValueListItems", cls + ".json")
            if cls and os.path.isfile(p):
                with open(p, "rb") as f:
                    return 200, f.read(), j
            items = portal.load("ValueListItems.json", default={})
            return 200, items.get(query.get("classIdentifier", ""), []), j
        if call in ("Programs/Program", "Programs/ProgramCompressed"):
            pid = os.path.basename(query.get("id", ""))
            program = portal.load("programs", pid + ".json")
            if program is None:
                return 404, {"error": "no such program"}, j
            if fault and fault.startswith("name:"):
                program["Logos"] = {"items": [{"utilityName": "Hostile",
                                              "logoFilename": fault[5:]}]}
            return 200, program, j
        if call == "Files/File":
            fid = os.path.basename(query.get("id", ""))
            p = portal.path("files", fid + ".json")
            if not os.path.exists(p):
                return 404, {"error": "no such file"}, j
            with open(p, "rb") as f:
                return 200, f.read(), j
        if call == "AreaItems/AreaItemsForUserAsZIP":
            return 200, catalog_zip(portal.path("catalog"), fault), "application/zip"
        if call == "AreaItems/ListHash":
            return 200, {"hash": "hash-" + query.get("classIdentifier", "")}, j
        if call == "AreaItems/AreaItemSearchAndPage":
            return 200, {"items": []}, j
        if call == "Photos/Photo" and method == "GET":
            uri = query.get("photoURI", "")
            name = uri[len("portal://"):] if uri.startswith("portal://") else uri
            p = portal.path("photos", os.path.basename(name))
            if not name or not os.path.isfile(p):
                return 404, {"error": "no such photo"}, j
            with open(p, "rb") as f:
                data = base64.encodebytes(f.read()).decode("ascii").replace("\n", "\r\n")
            return 200, {"name": name, "data": data}, j
        if call in ("Photos/Photo", "Photos/PhotoZip", "Email") and method == "PUT":
            return 200, {}, j
        if call == "FileActivities/Activity" and method == "PUT":
            return 200, {}, j
        if call in ("Files/PostOrPutFile", "Files/PutFailedFile") and method == "POST":
            problem = audit_document_fault(body, query.get("id", ""))
            if problem:
                return 400, {"error": problem}, j
            return 200, {"ID": query.get("id", "")}, j
        return 404, {"error": "unknown call"}, j

    def do_GET(self):
        self.handle_any("GET")

    def do_POST(self):
        self.handle_any("POST")

    def do_PUT(self):
        self.handle_any("PUT")

    def do_DELETE(self):
        self.handle_any("DELETE")


def main():
    if len(sys.argv) != 2:
        print("usage: test_portal.py FIXTURE_FOLDER", file=sys.stderr)
        return 2
    if not os.path.isdir(sys.argv[1]):
        print("test_portal.py: no fixture folder %s" % sys.argv[1], file=sys.stderr)
        return 2
    portal = Portal(sys.argv[1])
    Handler.portal = portal
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    print("PORT %d" % server.server_address[1], flush=True)

    def watch_stdin():
        try:
            while sys.stdin.read(1):
                pass
        except Exception:
            pass
        server.shutdown()

    def watch_idle():
        while True:
            time.sleep(5)
            if time.monotonic() - portal.last_activity > IDLE_LIMIT:
                server.shutdown()
                return

    threading.Thread(target=watch_stdin, daemon=True).start()
    threading.Thread(target=watch_idle, daemon=True).start()
    server.serve_forever(poll_interval=0.05)
    return 0


if __name__ == "__main__":
    sys.exit(main())
