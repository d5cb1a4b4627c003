/* The record manager RECMGR: keyed record files.
 *
 * One entry point, called by name through the run-time or linked directly. Every argument is
 * the address of caller-owned storage; binary arguments are 16-bit little-endian integers.
 *   op        operation code (RECMGR_OP_*)
 *   status    written by the record manager; 0 is success (RECMGR_STATUS_*)
 *   pos_block RECMGR_POSITION_BLOCK_SIZE bytes per open file, left untouched by the caller
 *             between calls
 *   data      the record; the file specification for Create
 *   data_len  length of data
 *   key_buf   the key value for keyed operations; the file path (space-padded) for Open and
 *             Create
 *   key_num   the key for keyed operations; the open mode for Open (RECMGR_MODE_*); 0 (or -1,
 *             do not replace) for Create
 *   arg8 arg9 passed on by the caller; reserved
 * The return value is the status written. docs/recmgr.md says what each operation does.
 */
#ifndef CAMBIO_RECMGR_H_
#define CAMBIO_RECMGR_H_

#if defined(__GNUC__)
#define CAMBIO_RECMGR_API __attribute__((visibility("default")))
#else
#define CAMBIO_RECMGR_API
#endif

#define RECMGR_POSITION_BLOCK_SIZE 128

/* Operation codes. */
#define RECMGR_OP_OPEN 0
#define RECMGR_OP_CLOSE 1
#define RECMGR_OP_INSERT 2
#define RECMGR_OP_UPDATE 3
#define RECMGR_OP_DELETE 4
#define RECMGR_OP_GET_EQUAL 5
#define RECMGR_OP_GET_NEXT 6
#define RECMGR_OP_GET_PREVIOUS 7
#define RECMGR_OP_GET_GREATER 8
#define RECMGR_OP_GET_GREATER_OR_EQUAL 9
#define RECMGR_OP_GET_LESS 10
#define RECMGR_OP_GET_LESS_OR_EQUAL 11
#define RECMGR_OP_GET_FIRST 12
#define RECMGR_OP_GET_LAST 13
#define RECMGR_OP_CREATE 14
#define RECMGR_OP_STAT 15
#define RECMGR_OP_EXTEND 16
#define RECMGR_OP_SET_DIRECTORY 17
#define RECMGR_OP_GET_DIRECTORY 18
#define RECMGR_OP_BEGIN_TRANSACTION 19
#define RECMGR_OP_END_TRANSACTION 20
#define RECMGR_OP_ABORT_TRANSACTION 21
#define RECMGR_OP_GET_POSITION 22
#define RECMGR_OP_GET_DIRECT 23
#define RECMGR_OP_STEP_NEXT 24
#define RECMGR_OP_UNLOCK 27
#define RECMGR_OP_RESET 28

/* Lock biases added to a Get operation's code. */
#define RECMGR_LOCK_SINGLE_WAIT 100
#define RECMGR_LOCK_SINGLE_NOWAIT 200
#define RECMGR_LOCK_MULTIPLE_WAIT 300
#define RECMGR_LOCK_MULTIPLE_NOWAIT 400

/* Open modes, passed in the key number of Open. */
#define RECMGR_MODE_NORMAL 0
#define RECMGR_MODE_ACCELERATED (-1)
#define RECMGR_MODE_READ_ONLY (-2)
#define RECMGR_MODE_VERIFY (-3)
#define RECMGR_MODE_EXCLUSIVE (-4)

/* Statuses (docs/recmgr.md). */
#define RECMGR_STATUS_OK 0
#define RECMGR_STATUS_INVALID_OPERATION 1
#define RECMGR_STATUS_IO_ERROR 2
#define RECMGR_STATUS_FILE_NOT_OPEN 3
#define RECMGR_STATUS_KEY_NOT_FOUND 4
#define RECMGR_STATUS_DUPLICATE_KEY 5
#define RECMGR_STATUS_INVALID_KEY_NUMBER 6
#define RECMGR_STATUS_DIFFERENT_KEY_NUMBER 7
#define RECMGR_STATUS_INVALID_POSITIONING 8
#define RECMGR_STATUS_END_OF_FILE 9
#define RECMGR_STATUS_KEY_NOT_MODIFIABLE 10
#define RECMGR_STATUS_INVALID_FILE_NAME 11
#define RECMGR_STATUS_FILE_NOT_FOUND 12
#define RECMGR_STATUS_DISK_FULL 18
#define RECMGR_STATUS_DATA_LENGTH 22
#define RECMGR_STATUS_INVALID_KEY_COUNT 26
#define RECMGR_STATUS_INVALID_KEY_POSITION 27
#define RECMGR_STATUS_INVALID_RECORD_LENGTH 28
#define RECMGR_STATUS_INVALID_KEY_LENGTH 29
#define RECMGR_STATUS_NOT_A_RECORD_FILE 30
#define RECMGR_STATUS_TRANSACTION_ERROR 36
#define RECMGR_STATUS_TRANSACTION_ACTIVE 37
#define RECMGR_STATUS_NO_TRANSACTION 39
#define RECMGR_STATUS_NOT_ALLOWED 41
#define RECMGR_STATUS_INVALID_RECORD_ADDRESS 43
#define RECMGR_STATUS_INVALID_KEY_FLAGS 45
#define RECMGR_STATUS_READ_ONLY 46
#define RECMGR_STATUS_FILE_EXISTS 59
#define RECMGR_STATUS_RECORD_CHANGED 80
#define RECMGR_STATUS_RECORD_LOCKED 84
#define RECMGR_STATUS_FILE_LOCKED 85
#define RECMGR_STATUS_INCOMPATIBLE_MODE 88
#define RECMGR_STATUS_REOPEN 3006

/* The root's one store, below the data root, with its side files NAME-lock and NAME-locks: a
   root whose recmgr.toml sets layout = "one-store" keeps its record files there. A tool that
   copies a root's plain files passes these over; they hold record files. */
#define RECMGR_ROOT_STORE_NAME "recmgr.mdb"

/* Key flags of the file specification. */
#define RECMGR_KEY_DUPLICATES 1
#define RECMGR_KEY_MODIFIABLE 2
#define RECMGR_KEY_SEGMENTED 16

#ifdef __cplusplus
extern "C" {
#endif

CAMBIO_RECMGR_API int RECMGR(void* op, void* status, void* pos_block, void* data, void* data_len,
                             void* key_buf, void* key_num, void* arg8, void* arg9);

/* 1 when the current data root keeps its record files in a store (a database server its
   recmgr.toml names, or the root's one LMDB store, recmgr.mdb), 0 when they are files of their
   own below the root, -1 when its settings cannot be used. A tool that builds a file under
   another name and renames it into place on disk builds it in place inside a transaction in a
   store instead. */
CAMBIO_RECMGR_API int recmgr_files_on_server(void);

/* On a root whose record files are in a store: whether the record file at a 44-character host
   path is there (1; in the root's one store also a file kept on disk beside it), not there (0;
   a refused path names no file either), or cannot be told (-1: the store cannot be read, the
   server cannot be reached or failed to answer; a session the server ended is connected afresh
   and asked again first, so a lost session never reads as a missing file); and its removal from
   the store (a status: 0 removed, 12 not there, 85 open in some process, 11 a refused path). */
CAMBIO_RECMGR_API int recmgr_server_file_exists(const char* host_path);
CAMBIO_RECMGR_API int recmgr_remove_server_file(const char* host_path);

/* The record files of the current data root, for the tools that look after a root as a whole:
   each(host_path, context) once per file, sorted, the path in host form (C:\DATA\ZUVOA02.DAT;
   HOST\FILELOC.DAT for a file below no drive). On a root of files, those below it that the
   record manager would open (a damaged one among them, so that it is not passed over); on a
   server, the files its catalogue holds; on a root in one store, the files its catalogue holds
   and those kept on disk beside it. Answers a status: 0, or 12 when the root is no
   folder, 2 when it or the server cannot be read, each then not called. each may call RECMGR.
 */
CAMBIO_RECMGR_API int recmgr_list_files(void (*each)(const char* host_path, void* context),
                                        void* context);

/* Every record of the record file at a 44-character host path, as one committed state of the
   file had them, for a backup taken while others write: first
   spec(image, length, context) with the file specification as Stat returns it, the record
   count that of the same state, then each(record, length, context) once per record, in
   insertion order. Writers in other processes go on meanwhile and are not seen. A callback that
   answers nonzero stops the walk, which answers that value; otherwise a status: 0 after the last
   record, as Open would for a file that cannot be read (11, 12, 30, 2; 85 while another handle
   holds the file exclusive), 37 during this process's transaction. The callbacks run inside the
   record manager and must not call it. */
CAMBIO_RECMGR_API int recmgr_snapshot_walk(
    const char* host_path, int (*spec)(const void* image, unsigned length, void* context),
    int (*each)(const void* record, unsigned length, void* context), void* context);

/* One state of the whole root for a backup: between recmgr_snapshot_begin and
   recmgr_snapshot_end, every recmgr_snapshot_walk and recmgr_list_files reads the files as they
   were when recmgr_snapshot_begin answered (one read transaction on the root's one store, one
   REPEATABLE READ transaction on a server), so an operation and its ledger lines, legs and cash
   balance are in the copy together or not at all. A file kept as a file of its own on disk (a
   root of files of their own, the print queue's job lines) is read in a state of its own, as
   before. Writers go on meanwhile; on LMDB the pages they free are kept until the end, so a long
   backup makes the store grow a little. Each answers a status: 0; 37 during this process's
   transaction or when a state is held already (begin), 39 when none is (end); what an Open of
   the root's store answers when it cannot be read. */
CAMBIO_RECMGR_API int recmgr_snapshot_begin(void);
CAMBIO_RECMGR_API int recmgr_snapshot_end(void);

#ifdef __cplusplus
}
#endif

#endif /* CAMBIO_RECMGR_H_ */
