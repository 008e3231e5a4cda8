#!/usr/bin/env python3
"""Crash states of krvrand's jobs: what a power cut can leave on the disk, and what the next
command makes of it.

A job runs once on images made by krv-sample, under strace -f. Its calls that change files
(creates, writes, copies, renames, removals) and the syncs between them become a list of
operations on a model of the files. At every sync barrier, and at the end, the operations that
no sync has yet made durable may be lost: each crash state keeps every synced operation and
picks what survives of the rest (every prefix, each one dropped alone, a write torn at a
512-byte or 4096-byte boundary of the file with the rest cut off or left as zeros). Each
distinct state is written out in place of the job's folder, the next command runs on it
(`krvrand info`, which plays an undo journal back), and then every file must hold its bytes
from before the job or from the job's end: never a mix, never lost, and all of them from the
job's end once the job has reported success.

    crash_states.py --bin BUILD/bin --job NAME      one job (exit 1 when a state fails)
    crash_states.py --list                          the jobs' names

Exit status 77: strace or chdman cannot run here (ctest counts it as skipped).
"""

import argparse
import bisect
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
SEED = "7"
DISK_BLOCK = 512
PAGE = 4096
# Up to this many unsynced operations, every combination of them is lost in some state; past it,
# each prefix and each one alone.
MOST_FOR_EVERY_SUBSET = 8
MOST_TEAR_POINTS = 64

# Names a job writes before they are final, or folders it works in; no check reads their bytes,
# and the next use of the folder removes them.
TEMPORARY_FILE_MARK = ".krv-tmp-"
WORK_FOLDER_PREFIX = ".krv-chd-"


def is_temporary(rel):
    parts = rel.split("/")
    return TEMPORARY_FILE_MARK in parts[-1] or any(p.startswith(WORK_FOLDER_PREFIX) for p in parts)


# ---------------------------------------------------------------------------------------------
# The trace: strace -f -xx -y output, one call per line once the unfinished ones are joined.

TRACED_CALLS = (
    "open,openat,creat,close,dup,dup2,dup3,fcntl,write,pwrite64,writev,pwritev,pwritev2,lseek,"
    "ftruncate,truncate,fallocate,copy_file_range,sendfile,rename,renameat,renameat2,link,linkat,"
    "unlink,unlinkat,mkdir,mkdirat,rmdir,fsync,fdatasync,sync,syncfs,chdir,fchdir,clone,clone3,"
    "fork,vfork"
)
LINE = re.compile(r"^(\d+)\s+(.*)$")
UNFINISHED = "<unfinished ...>"


def joined_calls(trace_path):
    pending = {}
    with open(trace_path, encoding="ascii", errors="replace") as trace:
        for raw in trace:
            match = LINE.match(raw.rstrip("\n"))
            if not match:
                continue
            pid, text = int(match.group(1)), match.group(2)
            if text.startswith("+++") or text.startswith("---"):
                continue
            if text.endswith(UNFINISHED):
                pending[pid] = text[: -len(UNFINISHED)].rstrip()
                continue
            if text.startswith("<... "):
                text = pending.pop(pid, "") + text[text.index("resumed>") + len("resumed>"):]
            yield pid, text


def split_arguments(text):
    """Top-level comma-separated arguments; quotes, brackets and <annotations> kept whole."""
    parts, depth, angle, start, quoted = [], 0, 0, 0, False
    for at, char in enumerate(text):
        if quoted:
            quoted = char != '"'
        elif char == '"':
            quoted = True
        elif char in "([{":
            depth += 1
        elif char in ")]}":
            depth -= 1
        elif char == "<":
            angle += 1
        elif char == ">" and angle:
            angle -= 1
        elif char == "," and depth == 0 and angle == 0:
            parts.append(text[start:at].strip())
            start = at + 1
    parts.append(text[start:].strip())
    return parts


def hex_bytes(escaped):
    return bytes.fromhex(escaped.replace("\\x", ""))


def quoted_bytes(argument):
    if argument.endswith("..."):
        raise RuntimeError("strace cut a buffer short; raise -s")
    return hex_bytes(argument.strip()[1:-1])


def path_text(raw):
    return os.fsdecode(raw)


ANNOTATED = re.compile(r"^(-?\d+|AT_FDCWD)<(.*)>$")


def annotated(argument):
    """'3<\\x2f...>' -> (3, '/...'); AT_FDCWD<...> -> ('AT_FDCWD', cwd); else (value, None)."""
    match = ANNOTATED.match(argument.strip())
    if not match:
        return argument.strip(), None
    number = match.group(1)
    value = int(number) if number != "AT_FDCWD" else number
    return value, path_text(hex_bytes(match.group(2)))


# Between the arguments and the result; strace pads short lines (a resumed call's among them)
# with spaces before the "=".
RESULT = re.compile(r"\)\s+= ")


class Call:
    def __init__(self, pid, text):
        self.pid = pid
        open_at = text.index("(")
        separators = list(RESULT.finditer(text))
        if not separators:
            raise RuntimeError("a trace line without its result: " + text[:200])
        close_at = separators[-1].start()
        self.name = text[:open_at]
        self.arguments = split_arguments(text[open_at + 1:close_at])
        result = text[separators[-1].end():].strip()
        self.result_text = result
        number = re.match(r"^(-?\d+)", result)
        self.result = int(number.group(1)) if number else None
        self.result_path = annotated(result.split(" ")[0])[1] if number else None

    @property
    def failed(self):
        return self.result is None or self.result < 0


# ---------------------------------------------------------------------------------------------
# The model: inodes, names, and the operations of the job in the order they happened.

FILE, FOLDER = "file", "folder"


class Inode:
    def __init__(self, number, kind, size=0):
        self.number, self.kind, self.size = number, kind, size


class Description:
    """An open file: the inode, the name it was opened by, the position."""

    def __init__(self, inode, path, append=False):
        self.inode, self.path, self.append, self.position = inode, path, append, 0


class Op:
    """One operation. kind: create, mkdir, rename, link, unlink, rmdir (names); write, copy,
    truncate (bytes of an inode); sync (of an inode, file or folder), sync_all; reported (the
    job's first line on standard output)."""

    def __init__(self, kind, **fields):
        self.kind = kind
        self.__dict__.update(fields)
        self.decoded = None

    def data(self):
        if self.decoded is None:
            self.decoded = b"".join(hex_bytes(piece) for piece in self.hex)[: self.length]
        return self.decoded


NAME_OPS = ("create", "mkdir", "rename", "link", "unlink", "rmdir")
DATA_OPS = ("write", "copy", "truncate")


class Recording:
    """Turns the trace into operations, keeping the names as the job saw them."""

    def __init__(self, root, old_tree):
        self.root = root
        self.inodes = []
        self.names = {}  # absolute path -> Inode, as the job sees them now
        self.initial = {}  # absolute path -> inode number, before the job
        self.initial_bytes = {}  # inode number -> bytes
        self.tables = {}  # pid -> {fd: Description}
        self.by_fd_and_path = {}
        self.cwd = {}
        self.ops = []
        self.main_pid = None
        self.reported = False
        self.new_inode(FOLDER, root)
        for rel in sorted(old_tree):
            value = old_tree[rel]
            path = os.path.join(root, rel)
            if value is FOLDER:
                self.new_inode(FOLDER, path)
            else:
                inode = self.new_inode(FILE, path, len(value))
                self.initial_bytes[inode.number] = value
        self.initial = {path: inode.number for path, inode in self.names.items()}

    def new_inode(self, kind, path, size=0):
        inode = Inode(len(self.inodes), kind, size)
        self.inodes.append(inode)
        self.names[path] = inode
        return inode

    def inside(self, path):
        return path == self.root or path.startswith(self.root + "/")

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def table(self, pid):
        if pid not in self.tables:
            self.tables[pid] = {}
            self.cwd.setdefault(pid, self.root)
        return self.tables[pid]

    def absolute(self, pid, base, path):
        if not path.startswith("/"):
            path = os.path.join(base if base else self.cwd.get(pid, self.root), path)
        return os.path.normpath(path)

    def path_argument(self, pid, dirfd_argument, path_argument):
        _, base = annotated(dirfd_argument) if dirfd_argument is not None else (None, None)
        return self.absolute(pid, base, path_text(quoted_bytes(path_argument)))

    def description(self, pid, fd_argument):
        fd, path = annotated(fd_argument)
        found = self.table(pid).get(fd)
        if found is None or (path is not None and found.path != path and path in self.names):
            found = self.by_fd_and_path.get((fd, path))
        if found is None and path is not None:
            if not self.inside(path):
                found = Description(None, path)
            elif path in self.names:
                found = Description(self.names[path], path)
        return found

    def add(self, kind, **fields):
        self.ops.append(Op(kind, **fields))

    def record(self, pid, text):
        call = Call(pid, text)
        if self.main_pid is None:
            self.main_pid = pid
        handler = getattr(self, "on_" + call.name, None)
        if handler is not None and not call.failed:
            handler(call)

    # Opening, closing and sharing files.
    def opened(self, call, path, flags):
        path = call.result_path or path
        if path is None or not self.inside(path) or path.endswith(" (deleted)"):
            self.table(call.pid)[call.result] = Description(None, path)
            return
        inode = self.names.get(path)
        if inode is None and "O_CREAT" in flags:
            inode = self.new_inode(FILE, path)
            self.add("create", path=path, inode=inode.number)
        elif inode is None:
            raise RuntimeError("an open of a name the model does not hold: " + path)
        elif inode is not None and "O_TRUNC" in flags and inode.kind == FILE:
            inode.size = 0
            self.add("truncate", inode=inode.number, size=0, path=path)
        description = Description(inode, path, "O_APPEND" in flags)
        self.table(call.pid)[call.result] = description
        self.by_fd_and_path[(call.result, path)] = description

    def on_openat(self, call):
        self.opened(call, self.path_argument(call.pid, call.arguments[0], call.arguments[1]),
                    call.arguments[2])

    def on_open(self, call):
        self.opened(call, self.path_argument(call.pid, None, call.arguments[0]), call.arguments[1])

    def on_creat(self, call):
        self.opened(call, self.path_argument(call.pid, None, call.arguments[0]),
                    "O_CREAT|O_WRONLY|O_TRUNC")

    def on_close(self, call):
        self.table(call.pid).pop(annotated(call.arguments[0])[0], None)

    def duplicated(self, call):
        found = self.description(call.pid, call.arguments[0])
        if found is not None:
            self.table(call.pid)[call.result] = found

    on_dup = on_dup2 = on_dup3 = duplicated

    def on_fcntl(self, call):
        if call.arguments[1].startswith("F_DUPFD"):
            self.duplicated(call)

    def on_chdir(self, call):
        self.cwd[call.pid] = self.path_argument(call.pid, None, call.arguments[0])

    def on_fchdir(self, call):
        self.cwd[call.pid] = annotated(call.arguments[0])[1]

    def forked(self, call):
        parent = self.table(call.pid)
        shares = "CLONE_FILES" in " ".join(call.arguments)
        self.tables[call.result] = parent if shares else dict(parent)
        self.cwd[call.result] = self.cwd.get(call.pid, self.root)

    on_clone = on_clone3 = on_fork = on_vfork = forked

    # Bytes.
    def written(self, call, description, offset, pieces, length):
        if description is None:
            raise RuntimeError("a write to a file the trace never opened: " + call.result_text)
        if description.inode is None:
            if call.pid == self.main_pid and not self.reported and annotated(
                    call.arguments[0])[0] == 1 and length > 0:
                self.reported = True
                self.add("reported")
            return
        inode = description.inode
        if offset is None:
            offset = inode.size if description.append else description.position
            description.position = offset + length
        inode.size = max(inode.size, offset + length)
        self.add("write", inode=inode.number, offset=offset, hex=pieces, length=length,
                 path=description.path)

    @staticmethod
    def buffer(argument):
        if argument.endswith("..."):
            raise RuntimeError("strace cut a buffer short; raise -s")
        return argument.strip()[1:-1]

    def on_write(self, call):
        self.written(call, self.description(call.pid, call.arguments[0]), None,
                     [self.buffer(call.arguments[1])], call.result)

    def on_pwrite64(self, call):
        self.written(call, self.description(call.pid, call.arguments[0]), int(call.arguments[3]),
                     [self.buffer(call.arguments[1])], call.result)

    @staticmethod
    def vector(argument):
        return [Recording.buffer(piece) for piece in re.findall(r'iov_base=("[^"]*"(?:\.\.\.)?)',
                                                                 argument)]

    def on_writev(self, call):
        self.written(call, self.description(call.pid, call.arguments[0]), None,
                     self.vector(call.arguments[1]), call.result)

    def on_pwritev(self, call):
        self.written(call, self.description(call.pid, call.arguments[0]), int(call.arguments[3]),
                     self.vector(call.arguments[1]), call.result)

    on_pwritev2 = on_pwritev

    def on_lseek(self, call):
        found = self.description(call.pid, call.arguments[0])
        if found is not None:
            found.position = call.result

    def truncated(self, inode, size, path):
        if inode is not None and inode.kind == FILE:
            inode.size = size
            self.add("truncate", inode=inode.number, size=size, path=path)

    def on_ftruncate(self, call):
        found = self.description(call.pid, call.arguments[0])
        if found is not None:
            self.truncated(found.inode, int(call.arguments[1]), found.path)

    def on_truncate(self, call):
        path = self.path_argument(call.pid, None, call.arguments[0])
        self.truncated(self.names.get(path), int(call.arguments[1]), path)

    def on_fallocate(self, call):
        found = self.description(call.pid, call.arguments[0])
        if found is not None and found.inode is not None and call.arguments[1] == "0":
            end = int(call.arguments[2]) + int(call.arguments[3])
            if end > found.inode.size:
                self.truncated(found.inode, end, found.path)

    def copied(self, call, source, source_offset, target, target_offset):
        if target is None or target.inode is None:
            return
        if source is None or source.inode is None:
            raise RuntimeError("a copy from outside the job's folder: " + call.result_text)
        length = call.result
        if source_offset is None:
            source_offset = source.position
            source.position += length
        if target_offset is None:
            target_offset = target.position
            target.position += length
        target.inode.size = max(target.inode.size, target_offset + length)
        self.add("copy", inode=target.inode.number, offset=target_offset, length=length,
                 source=source.inode.number, source_offset=source_offset, path=target.path)

    @staticmethod
    def offset_pointer(argument):
        match = re.match(r"^\[(\d+)", argument.strip())
        return int(match.group(1)) if match else None

    def on_copy_file_range(self, call):
        arguments = call.arguments
        self.copied(call, self.description(call.pid, arguments[0]), self.offset_pointer(arguments[1]),
                    self.description(call.pid, arguments[2]), self.offset_pointer(arguments[3]))

    def on_sendfile(self, call):
        arguments = call.arguments
        self.copied(call, self.description(call.pid, arguments[1]), self.offset_pointer(arguments[2]),
                    self.description(call.pid, arguments[0]), None)

    # Names.
    def renamed(self, source, target):
        if not (self.inside(source) or self.inside(target)):
            return
        inode = self.names.get(source)
        if inode is None:
            raise RuntimeError("a rename of a name the model does not hold: " + source)
        moved = {path: node for path, node in self.names.items()
                 if path == source or path.startswith(source + "/")}
        for path in moved:
            del self.names[path]
        for path, node in moved.items():
            self.names[target + path[len(source):]] = node
        self.add("rename", source=source, target=target, inode=inode.number)

    def on_rename(self, call):
        self.renamed(self.path_argument(call.pid, None, call.arguments[0]),
                     self.path_argument(call.pid, None, call.arguments[1]))

    def on_renameat(self, call):
        self.renamed(self.path_argument(call.pid, call.arguments[0], call.arguments[1]),
                     self.path_argument(call.pid, call.arguments[2], call.arguments[3]))

    on_renameat2 = on_renameat

    def linked(self, source, target):
        if self.inside(target):
            inode = self.names[source]
            self.names[target] = inode
            self.add("link", source=source, target=target, inode=inode.number)

    def on_link(self, call):
        self.linked(self.path_argument(call.pid, None, call.arguments[0]),
                    self.path_argument(call.pid, None, call.arguments[1]))

    def on_linkat(self, call):
        self.linked(self.path_argument(call.pid, call.arguments[0], call.arguments[1]),
                    self.path_argument(call.pid, call.arguments[2], call.arguments[3]))

    def removed(self, path, folder):
        if not self.inside(path):
            return
        inode = self.names.pop(path, None)
        if inode is None:
            raise RuntimeError("a removal of a name the model does not hold: " + path)
        self.add("rmdir" if folder else "unlink", path=path, inode=inode.number)

    def on_unlink(self, call):
        self.removed(self.path_argument(call.pid, None, call.arguments[0]), False)

    def on_unlinkat(self, call):
        self.removed(self.path_argument(call.pid, call.arguments[0], call.arguments[1]),
                     "AT_REMOVEDIR" in call.arguments[2])

    def on_rmdir(self, call):
        self.removed(self.path_argument(call.pid, None, call.arguments[0]), True)

    def made_folder(self, path):
        if self.inside(path):
            inode = self.new_inode(FOLDER, path)
            self.add("mkdir", path=path, inode=inode.number)

    def on_mkdir(self, call):
        self.made_folder(self.path_argument(call.pid, None, call.arguments[0]))

    def on_mkdirat(self, call):
        self.made_folder(self.path_argument(call.pid, call.arguments[0], call.arguments[1]))

    # Syncs.
    def on_fsync(self, call):
        found = self.description(call.pid, call.arguments[0])
        if found is not None and found.inode is not None:
            self.add("sync", inode=found.inode.number, path=found.path)

    on_fdatasync = on_fsync

    def on_sync(self, call):
        self.add("sync_all")

    on_syncfs = on_sync


def parent(path):
    return os.path.dirname(path)


# ---------------------------------------------------------------------------------------------
# Crash states.

PERSIST, DROP = "persist", "drop"


class Torn:
    """A write of which only the bytes before the file offset `end` reached the disk; with
    zeros, the file's size did (the rest reads as zeros past the old end)."""

    def __init__(self, end, zeros):
        self.end, self.zeros = end, zeros


class Zeroed:
    """A write whose new size reached the disk but none of its bytes."""


class Crash_states:
    def __init__(self, recording):
        self.recording = recording
        self.ops = recording.ops
        self.folder_of_inode = {}
        self.name_since = {}  # inode -> first op index where it had a final (not temporary) name
        for path, number in recording.initial.items():
            self.name_since[number] = -1
        for index, op in enumerate(self.ops):
            if op.kind in ("create", "mkdir", "rename", "link"):
                target = op.path if op.kind in ("create", "mkdir") else op.target
                if not is_temporary(recording.rel(target)):
                    self.name_since.setdefault(op.inode, index)
        self.covered_at = self.coverage()

    def folders_of(self, op):
        if op.kind == "rename" or op.kind == "link":
            return [parent(op.target)]
        return [parent(op.path)]

    def coverage(self):
        """For each op, the index of the first later sync that makes it durable."""
        syncs_of_inode, syncs_of_folder, sync_all = {}, {}, []
        for index, op in enumerate(self.ops):
            if op.kind == "sync":
                syncs_of_inode.setdefault(op.inode, []).append(index)
                if self.recording.inodes[op.inode].kind == FOLDER:
                    syncs_of_folder.setdefault(op.path, []).append(index)
            elif op.kind == "sync_all":
                sync_all.append(index)
        never = len(self.ops) + 1

        def first_after(indices, index):
            at = bisect.bisect_right(indices, index)
            return indices[at] if at < len(indices) else never

        covered = []
        for index, op in enumerate(self.ops):
            first = first_after(sync_all, index)
            if op.kind in DATA_OPS:
                first = min(first, first_after(syncs_of_inode.get(op.inode, []), index))
            elif op.kind in NAME_OPS:
                for folder in self.folders_of(op):
                    first = min(first, first_after(syncs_of_folder.get(folder, []), index))
            else:
                first = -1  # syncs and marks are no data of their own
            covered.append(first)
        return covered

    def quiet(self, index, crash):
        """An op whose effect no check can see at this crash: it touches only temporary names and
        files that had no final name yet."""
        op = self.ops[index]
        if self.name_since.get(op.inode, crash) < crash:
            return False
        if op.kind in DATA_OPS:
            return True
        names = [op.source, op.target] if op.kind in ("rename", "link") else [op.path]
        return all(is_temporary(self.recording.rel(name)) for name in names)

    def crash_points(self):
        points = [index for index, op in enumerate(self.ops) if op.kind in ("sync", "sync_all")]
        return sorted(set(points + [len(self.ops)]))

    def variants(self, crash):
        """(what was lost, {op index: mode}) for the crash before ops[crash]."""
        pending = [i for i in range(crash) if self.covered_at[i] >= crash]
        loud = [i for i in pending if not self.quiet(i, crash)]
        found = [("everything reached the disk", {})]
        for keep in range(len(loud)):
            found.append(("only the first %d unsynced operations reached the disk" % keep,
                          {i: DROP for i in loud[keep:]}))
        if len(loud) <= MOST_FOR_EVERY_SUBSET:
            # Any of them may be lost, in any combination.
            for lost in range(1, 1 << len(loud)):
                dropped = [i for bit, i in enumerate(loud) if lost >> bit & 1]
                found.append(("lost: " + "; ".join(self.describe(i) for i in dropped),
                              {i: DROP for i in dropped}))
        else:
            for i in loud:
                found.append(("lost: " + self.describe(i), {i: DROP}))
        for i in loud:
            op = self.ops[i]
            if op.kind not in ("write", "copy") or op.length == 0:
                continue
            later = {k: DROP for k in loud if k > i}
            extends = op.offset + op.length > self.size_before(i)
            fills = (False, True) if extends else (False,)
            for unit in (DISK_BLOCK, PAGE):
                for end in self.tear_points(op, unit):
                    for zeros in fills:
                        what = "%s torn at byte %d%s" % (self.describe(i), end,
                                                         ", the rest zeros" if zeros else "")
                        found.append((what, {i: Torn(end, zeros)}))
                        found.append((what + ", nothing later", {**later, i: Torn(end, zeros)}))
            if extends:
                found.append(("%s: its size without its bytes" % self.describe(i), {i: Zeroed()}))
        return found

    def size_before(self, index):
        op = self.ops[index]
        size = len(self.recording.initial_bytes.get(op.inode, b""))
        for earlier in self.ops[:index]:
            if earlier.kind in ("write", "copy") and earlier.inode == op.inode:
                size = max(size, earlier.offset + earlier.length)
            elif earlier.kind == "truncate" and earlier.inode == op.inode:
                size = earlier.size
        return size

    @staticmethod
    def tear_points(op, unit):
        """The boundaries inside the write; for a long one, an even spread that keeps the first
        and the last."""
        first = (op.offset // unit + 1) * unit
        last = ((op.offset + op.length - 1) // unit) * unit
        if first > last:
            return []
        count = (last - first) // unit + 1
        step = max(1, -(-count // MOST_TEAR_POINTS))
        return sorted({first + k * unit for k in range(0, count, step)} | {last})

    def describe(self, index):
        op = self.ops[index]
        rel = self.recording.rel
        if op.kind in ("write", "copy"):
            return "%s of %s bytes %d-%d" % (op.kind, rel(op.path), op.offset, op.offset + op.length)
        if op.kind == "truncate":
            return "truncate of %s to %d" % (rel(op.path), op.size)
        if op.kind in ("rename", "link"):
            return "%s %s -> %s" % (op.kind, rel(op.source), rel(op.target))
        if op.kind == "sync":
            return "sync of %s" % rel(op.path)
        if op.kind in ("create", "mkdir", "unlink", "rmdir"):
            return "%s %s" % (op.kind, rel(op.path))
        return op.kind

    def state(self, crash, modes):
        """The files after the crash: {absolute path: inode number} and {inode number: bytes}."""
        names = dict(self.recording.initial)
        contents = dict(self.recording.initial_bytes)
        owned = set()

        def bytes_of(number):
            if number not in owned:
                contents[number] = bytearray(contents.get(number, b""))
                owned.add(number)
            return contents[number]

        for index in range(crash):
            op = self.ops[index]
            mode = modes.get(index, PERSIST)
            if mode == DROP or op.kind in ("sync", "sync_all", "reported"):
                continue
            if op.kind in DATA_OPS and self.name_since.get(op.inode, crash) >= crash:
                continue  # a temporary file's bytes: never read
            if op.kind in ("create", "mkdir"):
                if parent(op.path) in names and op.path not in names:
                    names[op.path] = op.inode
            elif op.kind in ("rename", "link"):
                if parent(op.target) in names:
                    if op.kind == "rename":
                        for path in [p for p, n in names.items()
                                     if p == op.source or p.startswith(op.source + "/")]:
                            names[op.target + path[len(op.source):]] = names.pop(path)
                    names[op.target] = op.inode
            elif op.kind in ("unlink", "rmdir"):
                if names.get(op.path) == op.inode:
                    for path in [p for p in names if p == op.path or p.startswith(op.path + "/")]:
                        del names[path]
            elif op.kind == "truncate":
                data = bytes_of(op.inode)
                del data[op.size:]
                data.extend(bytes(op.size - len(data)))
            else:
                data = bytes_of(op.inode)
                if op.kind == "write":
                    new = op.data()
                else:
                    source = contents.get(op.source, b"")
                    new = bytes(source[op.source_offset:op.source_offset + op.length])
                end = op.offset + len(new)
                if isinstance(mode, Zeroed):
                    data.extend(bytes(max(0, end - len(data))))
                    continue
                if isinstance(mode, Torn):
                    if mode.zeros:
                        data.extend(bytes(max(0, end - len(data))))
                    new = new[: mode.end - op.offset]
                    end = mode.end
                data.extend(bytes(max(0, op.offset - len(data))))
                data[op.offset:end] = new
        return names, contents


# ---------------------------------------------------------------------------------------------
# Files on disk.

def read_tree(root):
    """{relative path: bytes, or FOLDER}; temporary files included."""
    tree = {}
    for folder, folders, files in os.walk(root):
        for name in folders:
            tree[os.path.relpath(os.path.join(folder, name), root)] = FOLDER
        for name in files:
            path = os.path.join(folder, name)
            with open(path, "rb") as file:
                tree[os.path.relpath(path, root)] = file.read()
    return tree


def final_files(tree):
    return {rel: value for rel, value in tree.items() if value is not FOLDER and not is_temporary(rel)}


def write_state(root, names, contents, recording):
    shutil.rmtree(root)
    for path in sorted(names, key=lambda p: (p.count("/"), p)):
        inode = recording.inodes[names[path]]
        if inode.kind == FOLDER:
            os.makedirs(path, exist_ok=True)
        else:
            with open(path, "wb") as file:
                file.write(bytes(contents.get(inode.number, b"")))


def state_key(names, contents, recording):
    key = []
    for path, number in names.items():
        rel = recording.rel(path)
        if is_temporary(rel) or recording.inodes[number].kind == FOLDER:
            continue
        key.append((rel, hashlib.blake2b(bytes(contents.get(number, b"")), digest_size=16).digest()))
    return tuple(sorted(key))


# ---------------------------------------------------------------------------------------------
# The jobs.

class Tools:
    def __init__(self, bin_dir):
        self.krvrand = os.path.join(bin_dir, "krvrand")
        self.sample = os.path.join(bin_dir, "krv-sample")

    def run(self, arguments, cwd):
        result = subprocess.run(arguments, cwd=cwd, capture_output=True)
        if result.returncode != 0:
            raise RuntimeError("%s failed: %s" % (" ".join(arguments), result.stderr.decode()))
        return result

    def krv(self, arguments, cwd):
        return self.run([self.krvrand] + arguments, cwd)

    def make_sample(self, path, *options):
        self.run([self.sample, path] + list(options), os.path.dirname(path))

    def make_chd(self, chd, work):
        source = os.path.join(work, "chd-source")
        os.makedirs(source)
        self.make_sample(os.path.join(source, "disc.bin"), "--cue")
        self.run(["chdman", "createcd", "-i", os.path.join(source, "disc.cue"), "-o", chd], work)
        shutil.rmtree(source)


class Job:
    """One job: how to make its starting files in root (beside, outside root, what it needs
    and nothing a check reads), the job's arguments, and the command run after the crash."""

    def __init__(self, name, make, arguments, after=None, needs_chdman=False):
        self.name, self.make, self.arguments, self.after = name, make, arguments, after
        self.needs_chdman = needs_chdman


def sample_raw(tools, root, beside):
    tools.make_sample(os.path.join(root, "image", "disc.bin"))


def sample_cue(tools, root, beside):
    tools.make_sample(os.path.join(root, "image", "disc.bin"), "--cue")


def sample_split_cue(tools, root, beside):
    tools.make_sample(os.path.join(root, "image", "Split Set.bin"), "--split-tracks")


def sample_clone_cd(tools, root, beside):
    tools.make_sample(os.path.join(root, "image", "clone.img"), "--ccd")


def sample_chd(tools, root, beside):
    tools.make_chd(os.path.join(root, "image", "disc.chd"), beside)


def exported_data(tools, root, beside):
    """The sample's data files in root/data, as export writes them."""
    image = os.path.join(beside, "clean.bin")
    tools.make_sample(image)
    tools.krv(["export", "--image", image, "--data", os.path.join(root, "data")], beside)


def randomized_data(tools, root, beside):
    """Data files of a randomized game in root/data: what import writes into a clean image."""
    image = os.path.join(beside, "other.bin")
    tools.make_sample(image)
    clean = os.path.join(beside, "clean-data")
    tools.krv(["export", "--image", image, "--data", clean], beside)
    tools.krv(["randomize", "--image", image, "--data", clean, "--seed", "5", "--log",
               "/dev/null"], beside)
    tools.krv(["export", "--image", image, "--data", os.path.join(root, "data")], beside)


def randomized_image_and_clean_data(tools, root, beside):
    """A randomized image and the clean data files: export keeps them in a replaced folder."""
    exported_data(tools, root, beside)
    sample_raw(tools, root, beside)
    tools.krv(["randomize", "--image", os.path.join(root, "image", "disc.bin"), "--data",
               os.path.join(root, "data"), "--seed", "5", "--log", "/dev/null"], beside)


def both(*makers):
    def make(tools, root, beside):
        for maker in makers:
            maker(tools, root, beside)
    return make


SIDE = ["--log", "side/krv.log", "--spoiler", "side/spoiler.txt"]


def randomize(pick, *more):
    return ["randomize", "--image", pick, "--seed", SEED] + SIDE + list(more)


def info(pick):
    return ["info", "--image", pick]


JOBS = [
    Job("in_place_raw", both(sample_raw, exported_data),
        randomize("image/disc.bin", "--data", "data"), info("image/disc.bin")),
    Job("in_place_cue", both(sample_cue, exported_data),
        randomize("image/disc.cue", "--data", "data"), info("image/disc.cue")),
    Job("in_place_chd", both(sample_chd, exported_data),
        randomize("image/disc.chd", "--data", "data"), info("image/disc.chd"), needs_chdman=True),
    Job("output_raw", sample_raw, randomize("image/disc.bin", "--output", "out/new.bin"),
        info("image/disc.bin")),
    Job("output_cue", sample_split_cue,
        randomize("image/Split Set.cue", "--output", "out/New Set.cue"),
        info("image/Split Set.cue")),
    Job("output_clone_cd", sample_clone_cd, randomize("image/clone.ccd", "--output", "out/new.ccd"),
        info("image/clone.ccd")),
    Job("output_chd", sample_chd, randomize("image/disc.chd", "--output", "out/new.chd"),
        info("image/disc.chd"), needs_chdman=True),
    Job("ppf", sample_raw, randomize("image/disc.bin", "--ppf", "out/disc.ppf"),
        info("image/disc.bin")),
    Job("export", randomized_image_and_clean_data,
        ["export", "--image", "image/disc.bin", "--data", "data"], info("image/disc.bin")),
    Job("test", exported_data, ["test", "--data", "data", "--seed", SEED] + SIDE),
    Job("import", both(sample_raw, randomized_data),
        ["import", "--image", "image/disc.bin", "--data", "data"], info("image/disc.bin")),
]


# ---------------------------------------------------------------------------------------------
# The check of one state.

def describe_bytes(value, old, finished):
    if value is None:
        return "missing"
    return "%d bytes, neither as before the job (%s) nor as at its end (%s)" % (
        len(value), "missing" if old is None else "%d bytes" % len(old),
        "missing" if finished is None else "%d bytes" % len(finished))


def moves(old, finished):
    """Files the job moved aside (export's replaced folder): {from: to}."""
    found = {}
    for rel, value in old.items():
        if finished.get(rel) == value:
            continue
        for other, kept in finished.items():
            if other not in old and kept == value and parent(other).startswith(parent(rel)):
                found[rel] = other
    return found


def output_groups(old, finished, job):
    """The new image's files: once the name the user gave is there, every file must be whole."""
    if "--output" not in job.arguments:
        return []
    named = job.arguments[job.arguments.index("--output") + 1]
    members = [rel for rel in finished if rel.startswith("out/") and finished[rel] != old.get(rel)]
    return [(named, members)]


def problems_of(after, old, finished, job, reported):
    problems = []
    moved = moves(old, finished)
    kept = set(moved.values())
    for rel in sorted(set(old) | set(finished) | set(after)):
        if rel in moved or rel in kept:
            continue
        value = after.get(rel)
        if reported and value != finished.get(rel):
            problems.append("%s: %s after the job had reported success" % (
                rel, "old" if value == old.get(rel) else describe_bytes(value, old.get(rel),
                                                                         finished.get(rel))))
        elif value != old.get(rel) and value != finished.get(rel):
            problems.append("%s: %s" % (rel, describe_bytes(value, old.get(rel), finished.get(rel))))
    for source, target in moved.items():
        pair = (after.get(source), after.get(target))
        allowed = [(finished[source] if source in finished else None, old[source])]
        if not reported:
            allowed += [(old[source], None), (None, old[source])]
        if pair not in allowed:
            problems.append("%s and %s: the earlier file is %s" % (
                source, target, "lost" if old[source] not in pair else "not where it belongs"))
    for named, members in output_groups(old, finished, job):
        if after.get(named) == finished.get(named):
            for member in members:
                if after.get(member) != finished[member]:
                    problems.append("%s is there but %s is %s" % (
                        named, member, describe_bytes(after.get(member), old.get(member),
                                                     finished[member])))
    return problems


# ---------------------------------------------------------------------------------------------

def traced_run(tools, job, root, trace):
    command = ["strace", "-f", "-qq", "-xx", "-y", "-s", str(1 << 24), "-e", "trace=" + TRACED_CALLS,
               "-o", trace, tools.krvrand] + job.arguments
    # LeakSanitizer stops the world through ptrace, which a traced process cannot: a sanitizer
    # build's job leaves leaks to the untraced next commands.
    environment = dict(os.environ)
    environment["ASAN_OPTIONS"] = ":".join(
        option for option in (environment.get("ASAN_OPTIONS"), "detect_leaks=0") if option)
    result = subprocess.run(command, cwd=root, capture_output=True, env=environment)
    if result.returncode != 0:
        raise RuntimeError("the job failed: %s" % result.stderr.decode(errors="replace"))


def can_trace():
    try:
        return subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "true"],
                              capture_output=True).returncode == 0
    except FileNotFoundError:
        return False


def have_chdman():
    return shutil.which("chdman") is not None


def first_line(text):
    lines = text.decode(errors="replace").strip().splitlines()
    return lines[0] if lines else ""


def run_job(tools, job, work, verbose):
    root = os.path.join(work, "job")
    beside = os.path.join(work, "beside")
    for folder in (root, beside, os.path.join(root, "image"), os.path.join(root, "side"),
                   os.path.join(root, "out")):
        os.makedirs(folder, exist_ok=True)
    job.make(tools, root, beside)
    old_tree = read_tree(root)
    trace = os.path.join(work, "trace.txt")
    traced_run(tools, job, root, trace)
    finished_tree = read_tree(root)
    old, finished = final_files(old_tree), final_files(finished_tree)

    recording = Recording(root, old_tree)
    for pid, text in joined_calls(trace):
        recording.record(pid, text)
    states = Crash_states(recording)

    # The model must give the job's own end, byte for byte, before its states mean anything.
    names, contents = states.state(len(recording.ops), {})
    modelled = {recording.rel(p): bytes(contents.get(n, b"")) for p, n in names.items()
                if recording.inodes[n].kind == FILE and not is_temporary(recording.rel(p))}
    if modelled != finished:
        differing = sorted(set(modelled.items()) ^ set(finished.items()))
        raise RuntimeError("the model of the trace does not give the job's end: %s" %
                           ", ".join(sorted({rel for rel, _ in differing})))

    reported_at = next((i for i, op in enumerate(recording.ops) if op.kind == "reported"),
                       len(recording.ops) + 1)
    built, checked, failures, notices = 0, {}, [], {}
    for crash in states.crash_points():
        reported = crash > reported_at
        where = ("at the job's end" if crash == len(recording.ops) else
                 "before the " + states.describe(crash))
        for what, modes in states.variants(crash):
            built += 1
            names, contents = states.state(crash, modes)
            key = (state_key(names, contents, recording), reported)
            if key in checked:
                continue
            write_state(root, names, contents, recording)
            problems = []
            if job.after:
                result = subprocess.run([tools.krvrand] + job.after, cwd=root, capture_output=True)
                notice = first_line(result.stderr) if result.returncode == 0 else ""
                notice = re.sub(r'"[^"]*"', '"PATH"', notice) or "nothing to put back"
                notices[notice] = notices.get(notice, 0) + 1
                if result.returncode != 0:
                    problems.append("the next command failed (exit %d): %s" % (
                        result.returncode, first_line(result.stderr)))
            problems += problems_of(final_files(read_tree(root)), old, finished, job, reported)
            checked[key] = problems
            if problems:
                failures.append((where, what, problems))
            elif verbose:
                print("  ok: %s; %s" % (where, what))

    print("crash states of %s: %d sync barriers, %d states, %d distinct, %d lose or mix data" % (
        job.name, len(states.crash_points()), built, len(checked), len(failures)))
    for notice, count in sorted(notices.items()):
        print("  next command: %d x %s" % (count, notice))
    for where, what, problems in failures:
        print("  FAILED %s; %s:" % (where, what))
        for problem in problems:
            print("    " + problem)
    return not failures


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--bin", help="the folder of krvrand and krv-sample")
    parser.add_argument("--job", action="append", help="a job's name (default: every job)")
    parser.add_argument("--list", action="store_true", help="print the jobs' names")
    parser.add_argument("--keep", help="work in this folder and keep it")
    parser.add_argument("--verbose", action="store_true", help="name every state that passes")
    arguments = parser.parse_args()
    if arguments.list:
        print("\n".join(job.name for job in JOBS))
        return 0
    if not arguments.bin:
        parser.error("--bin is needed")
    if not can_trace():
        print("strace is not installed or may not trace here")
        return SKIPPED
    chosen = [job for job in JOBS if not arguments.job or job.name in arguments.job]
    unknown = set(arguments.job or []) - {job.name for job in JOBS}
    if unknown:
        parser.error("no job " + ", ".join(sorted(unknown)))
    tools = Tools(os.path.abspath(arguments.bin))
    passed, skipped = True, 0
    for job in chosen:
        if job.needs_chdman and not have_chdman():
            print("crash states of %s: skipped, chdman is not installed" % job.name)
            skipped += 1
            continue
        work = arguments.keep or tempfile.mkdtemp(prefix="krv-crash-")
        work = os.path.realpath(os.path.join(work, job.name) if arguments.keep else work)
        try:
            passed = run_job(tools, job, work, arguments.verbose) and passed
        finally:
            if not arguments.keep:
                shutil.rmtree(work, ignore_errors=True)
    if skipped == len(chosen):
        return SKIPPED
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
