#!/usr/bin/env python3
"""A small server that speaks the MySQL protocol for the fault tests, where
only a server that misbehaves shows what the client does.

    fake-mysql-server.py PORT-FILE LOG-FILE

It listens on a free loopback port, writes the port to PORT-FILE and serves
every connection in a thread of its own until it is killed. Any user name and
password are accepted; the user name chooses how the server behaves:

    dies-in-rows   a query that holds "die" gets the header of a result of one
                   column, its description and one row; then the connection
                   is closed, as by a server that died while the rows arrived
    wants-file     any query but the client's SET autocommit (whatever it says)
                   is answered with a request for the file named as the
                   connection's database, as a hostile server would; what the
                   client sends for it is logged
    conflict       a cluster node that aborts the open transaction while the
                   client is idle: a query that changes rows (UPDATE, INSERT,
                   DELETE) opens a transaction, and the next command that
                   selects a database is refused with 1213, the transaction
                   gone, as a Galera node does after a conflict
    anything else  every query succeeds without rows

Each line of LOG-FILE records one event: "query TEXT", "file-request NAME",
"file-bytes N" (the bytes the client sent for a file request) and
"file-content TEXT" (their first 200 bytes, with line ends as \\n).
"""

import socket
import socketserver
import struct
import sys
import threading

# Capabilities: long password, found rows, long flag, connect with db, local
# files, protocol 4.1, transactions, secure connection, multi statements,
# multi results, plugin auth.
CAPABILITIES = 0x1 | 0x2 | 0x4 | 0x8 | 0x80 | 0x200 | 0x2000 | 0x8000 | 0x10000 | 0x20000 | 0x80000
STATUS_IN_TRANS = 0x0001
STATUS_AUTOCOMMIT = 0x0002
LOG_LOCK = threading.Lock()


def lenenc_int(n):
    if n < 251:
        return bytes([n])
    if n < 1 << 16:
        return b"\xfc" + struct.pack("<H", n)
    if n < 1 << 24:
        return b"\xfd" + struct.pack("<I", n)[:3]
    return b"\xfe" + struct.pack("<Q", n)


def lenenc_str(data):
    return lenenc_int(len(data)) + data


class Connection(socketserver.BaseRequestHandler):
    def setup(self):
        self.sequence = 0
        self.status = STATUS_AUTOCOMMIT
        self.log_file = self.server.log_file

    def log(self, text):
        with LOG_LOCK, open(self.log_file, "a", encoding="utf-8", errors="replace") as log:
            log.write(text + "\n")

    def send(self, payload):
        header = struct.pack("<I", len(payload))[:3] + bytes([self.sequence & 0xFF])
        self.sequence += 1
        self.request.sendall(header + payload)

    def receive(self):
        header = self.read_exactly(4)
        if header is None:
            return None
        length = header[0] | header[1] << 8 | header[2] << 16
        self.sequence = header[3] + 1
        return self.read_exactly(length)

    def read_exactly(self, count):
        data = b""
        while len(data) < count:
            chunk = self.request.recv(count - len(data))
            if not chunk:
                return None
            data += chunk
        return data

    def ok(self, status=STATUS_AUTOCOMMIT):
        self.send(b"\x00" + lenenc_int(0) + lenenc_int(0) + struct.pack("<HH", status, 0))

    def error(self, code, sqlstate, message):
        self.send(b"\xff" + struct.pack("<H", code) + b"#" + sqlstate + message)

    def eof(self):
        self.send(b"\xfe" + struct.pack("<HH", 0, STATUS_AUTOCOMMIT))

    def column(self, name):
        self.send(lenenc_str(b"def") + lenenc_str(b"") + lenenc_str(b"") + lenenc_str(b"") + lenenc_str(name) +
                  lenenc_str(name) + b"\x0c" + struct.pack("<HIBHB", 45, 80, 253, 0, 0) + b"\x00\x00")

    def handshake(self):
        salt = b"12345678abcdefghijkl"
        payload = (b"\x0a" + b"5.5.5-10.11.0-fake\x00" + struct.pack("<I", threading.get_ident() & 0xFFFF) +
                   salt[:8] + b"\x00" + struct.pack("<H", CAPABILITIES & 0xFFFF) + bytes([45]) +
                   struct.pack("<H", STATUS_AUTOCOMMIT) + struct.pack("<H", CAPABILITIES >> 16) + bytes([21]) +
                   b"\x00" * 10 + salt[8:] + b"\x00" + b"mysql_native_password\x00")
        self.send(payload)
        response = self.receive()
        if response is None:
            return None
        capabilities = struct.unpack("<I", response[:4])[0]
        rest = response[32:]
        user, _, rest = rest.partition(b"\x00")
        # the authentication data, then the database when the client names one
        if capabilities & 0x200000:  # length-encoded auth data
            length = rest[0]
            rest = rest[1 + length:]
        elif capabilities & 0x8000:
            length = rest[0]
            rest = rest[1 + length:]
        else:
            _, _, rest = rest.partition(b"\x00")
        database = b""
        if capabilities & 0x8 and rest:
            database, _, rest = rest.partition(b"\x00")
        self.ok()
        return user.decode("utf-8", "replace"), database.decode("utf-8", "replace")

    def handle(self):
        greeting = self.handshake()
        if greeting is None:
            return
        user, database = greeting
        while True:
            packet = self.receive()
            if packet is None or not packet or packet[0] == 0x01:  # gone, or COM_QUIT
                return
            command, body = packet[0], packet[1:]
            if command == 0x02:  # COM_INIT_DB
                self.log("select-db " + body.decode("utf-8", "replace"))
                if user == "conflict" and self.status & STATUS_IN_TRANS:
                    self.status &= ~STATUS_IN_TRANS
                    self.error(1213, b"40001", b"Deadlock found when trying to get lock; try restarting transaction")
                else:
                    self.ok(self.status)
                continue
            if command != 0x03:  # COM_QUERY; COM_PING and the rest just succeed
                self.ok(self.status)
                continue
            query = body.decode("utf-8", "replace")
            self.log("query " + query)
            if user == "conflict":
                self.track_transaction(query.lower())
                self.ok(self.status)
                continue
            if user == "dies-in-rows" and "die" in query:
                self.send(lenenc_int(1))
                self.column(b"v")
                self.eof()
                self.send(lenenc_str(b"first row"))
                self.request.shutdown(socket.SHUT_RDWR)
                return
            if user == "wants-file" and not query.lower().startswith("set autocommit"):
                self.serve_file_request(database)
                continue
            self.ok()

    # The status flags a server reports after the statement.
    def track_transaction(self, query):
        if query.startswith("set autocommit=0"):
            self.status &= ~STATUS_AUTOCOMMIT
        elif query.startswith("set autocommit=1") or query.startswith(("commit", "rollback")):
            self.status &= ~STATUS_IN_TRANS
            if query.startswith("set autocommit=1"):
                self.status |= STATUS_AUTOCOMMIT
        elif query.startswith(("update", "insert", "delete")) and not self.status & STATUS_AUTOCOMMIT:
            self.status |= STATUS_IN_TRANS

    # Asks for a file the statement never named, and logs what comes back.
    def serve_file_request(self, name):
        self.log("file-request " + name)
        self.send(b"\xfb" + name.encode("utf-8"))
        received = b""
        while True:
            packet = self.receive()
            if packet is None:
                self.log("file-bytes %d (connection closed)" % len(received))
                return
            if not packet:
                break
            received += packet
        self.log("file-bytes %d" % len(received))
        if received:
            self.log("file-content " + received[:200].decode("utf-8", "replace").replace("\n", "\\n"))
        self.ok()


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    port_file, log_file = sys.argv[1], sys.argv[2]
    server = Server(("127.0.0.1", 0), Connection)
    server.log_file = log_file
    open(log_file, "w").close()
    with open(port_file + ".part", "w") as out:
        out.write(str(server.server_address[1]))
    import os
    os.replace(port_file + ".part", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
