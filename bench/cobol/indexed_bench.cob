      *> GnuCOBOL's indexed files on the operations file of the record
      *> manager's benchmarks (bench/ops_records.hpp makes the same
      *> records): 149-byte records, a unique primary key (the 21 bytes
      *> at offset 0) and four alternate keys with duplicates, split
      *> over the same byte ranges as keys 1 to 4 of the record manager.
      *> Writes the records to a new OPS.DAT in the current folder, then
      *> reads them all with READ NEXT on the primary key and on the
      *> alternate key of key 4, three times each.
      *> Argument: the number of records (1 to 200000, default 200000).
      *> Prints, one figure a line, "COBOL NAME VALUE":
      *>   COBOL RECORDS n
      *>   COBOL WRITE-US m        microseconds a WRITE
      *>   COBOL WRITE-CLOSE-US m  the same with the CLOSE that follows
      *>   COBOL READ-NEXT-K0-US m microseconds a READ NEXT, primary key
      *>   COBOL READ-NEXT-K4-US m the same on the alternate key 4
      *> and the first and last record between bars:
      *>   COBOL RECORD-FIRST |...|   COBOL RECORD-LAST |...|
      *> The clock counts hundredths of a second.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. INDEXED-BENCH.

       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OPS-FILE ASSIGN TO "OPS.DAT"
               ORGANIZATION IS INDEXED
               ACCESS MODE IS DYNAMIC
               RECORD KEY IS OPS-KEY0
               ALTERNATE RECORD KEY IS OPS-KEY1
                   SOURCE IS OPS-BRANCH OPS-ACCOUNT
                   WITH DUPLICATES
               ALTERNATE RECORD KEY IS OPS-KEY2
                   SOURCE IS OPS-BRANCH OPS-ACCOUNT OPS-DATE-TO-MOVEMENT
                   WITH DUPLICATES
               ALTERNATE RECORD KEY IS OPS-KEY3
                   SOURCE IS OPS-BRANCH OPS-NAME OPS-DATE-TO-MOVEMENT
                   WITH DUPLICATES
               ALTERNATE RECORD KEY IS OPS-KEY4
                   SOURCE IS OPS-BRANCH OPS-CURRENCY OPS-DATE OPS-TIME
                   WITH DUPLICATES
               FILE STATUS IS WS-STATUS.

       DATA DIVISION.
       FILE SECTION.
       FD OPS-FILE.
       01 OPS-RECORD.
          05 OPS-KEY0.
             10 OPS-BRANCH               PIC X(4).
             10 OPS-DATE-TO-MOVEMENT.
                15 OPS-DATE              PIC X(8).
                15 OPS-CURRENCY          PIC X(3).
                15 FILLER                PIC X(6).
          05 FILLER                      PIC X(25).
          05 OPS-ACCOUNT                 PIC X(12).
          05 OPS-NAME                    PIC X(30).
          05 FILLER                      PIC X(34).
          05 OPS-TIME                    PIC X(6).
          05 FILLER                      PIC X(21).

       WORKING-STORAGE SECTION.
       01 WS-STATUS                      PIC XX.
       01 WS-ARGUMENT                    PIC X(20).
       01 WS-COUNT                       PIC 9(9) COMP.
       01 WS-I                           PIC 9(9) COMP.
       01 WS-PASS                        PIC 9(4) COMP.
       01 WS-READ                        PIC 9(9) COMP.
       01 WS-EOF                         PIC X.
          88 WS-AT-END                   VALUE "Y".

      *> The record being made, laid out field by field.
       01 WS-RECORD.
          05 WS-BRANCH                   PIC 9(4).
          05 WS-DATE                     PIC 9(8).
          05 WS-CURRENCY                 PIC X(3).
          05 WS-TYPE                     PIC X.
          05 WS-MOVEMENT                 PIC 9(5).
          05 WS-CUSTOMER                 PIC 9(8).
          05 WS-AMOUNT                   PIC 9(15).
          05 WS-CHANNEL                  PIC 9(2).
          05 WS-ACCOUNT-BRANCH           PIC 9(4).
          05 WS-ACCOUNT-CUSTOMER         PIC 9(8).
          05 WS-NAME                     PIC X(30).
          05 WS-RATE                     PIC 9(15).
          05 WS-LOCAL-AMOUNT             PIC 9(15).
          05 WS-TELLER                   PIC 9(4).
          05 WS-HOURS                    PIC 9(2).
          05 WS-MINUTES                  PIC 9(2).
          05 WS-SECONDS                  PIC 9(2).
          05 WS-STATE                    PIC X.
          05 WS-OPERATOR                 PIC X(4).
          05 WS-OPERATOR-TELLER          PIC 9(4).
          05 FILLER                      PIC X(12).

       01 WS-ROWS.
          05 WS-ROW                      PIC X(149) OCCURS 200000.

       01 WS-FIRST-TABLE.
          05 WS-FIRST-NAME               PIC X(6) OCCURS 8.
       01 WS-SURNAME-TABLE.
          05 WS-SURNAME                  PIC X(9) OCCURS 8.
       01 WS-TYPES                       PIC X(4) VALUE "CVTE".

       01 WS-Q                           PIC 9(18) COMP.
       01 WS-R                           PIC 9(18) COMP.
       01 WS-SECS                        PIC 9(9) COMP.
       01 WS-BASE-DAY                    PIC 9(9) COMP.
       01 WS-DAY                         PIC 9(9) COMP.

       01 WS-NOW.
          05 WS-NOW-DATE                 PIC 9(8).
          05 WS-NOW-HH                   PIC 99.
          05 WS-NOW-MM                   PIC 99.
          05 WS-NOW-SS                   PIC 99.
          05 WS-NOW-CS                   PIC 99.
          05 FILLER                      PIC X(5).
       01 WS-CLOCK                       PIC 9(18) COMP.
       01 WS-T0                          PIC 9(18) COMP.
       01 WS-T1                          PIC 9(18) COMP.
       01 WS-T2                          PIC 9(18) COMP.
       01 WS-US                          PIC 9(9)V999.
       01 WS-US-OUT                      PIC Z(8)9.999.
       01 WS-COUNT-OUT                   PIC Z(8)9.

       PROCEDURE DIVISION.
       MAIN.
           MOVE 200000 TO WS-COUNT
           ACCEPT WS-ARGUMENT FROM ARGUMENT-VALUE
           IF WS-ARGUMENT NOT = SPACES
              MOVE FUNCTION NUMVAL(WS-ARGUMENT) TO WS-COUNT
           END-IF
           IF WS-COUNT < 1 OR WS-COUNT > 200000
              DISPLAY "indexed_bench: 1 to 200000 records" UPON SYSERR
              MOVE 2 TO RETURN-CODE
              STOP RUN
           END-IF
           PERFORM MAKE-ROWS
           MOVE WS-COUNT TO WS-COUNT-OUT
           DISPLAY "COBOL RECORDS " FUNCTION TRIM(WS-COUNT-OUT)
           DISPLAY "COBOL RECORD-FIRST |" WS-ROW(1) "|"
           DISPLAY "COBOL RECORD-LAST |" WS-ROW(WS-COUNT) "|"

           OPEN OUTPUT OPS-FILE
           PERFORM CHECK-STATUS
           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T0
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > WS-COUNT
              WRITE OPS-RECORD FROM WS-ROW(WS-I)
              IF WS-STATUS NOT = "00" AND WS-STATUS NOT = "02"
                 PERFORM FAIL
              END-IF
           END-PERFORM
           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T1
           CLOSE OPS-FILE
           PERFORM CHECK-STATUS
           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T2
           COMPUTE WS-US ROUNDED = (WS-T1 - WS-T0) * 10000 / WS-COUNT
           MOVE WS-US TO WS-US-OUT
           DISPLAY "COBOL WRITE-US " FUNCTION TRIM(WS-US-OUT)
           COMPUTE WS-US ROUNDED = (WS-T2 - WS-T0) * 10000 / WS-COUNT
           MOVE WS-US TO WS-US-OUT
           DISPLAY "COBOL WRITE-CLOSE-US " FUNCTION TRIM(WS-US-OUT)

           OPEN INPUT OPS-FILE
           PERFORM CHECK-STATUS
           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T0
           PERFORM VARYING WS-PASS FROM 1 BY 1 UNTIL WS-PASS > 3
              MOVE LOW-VALUES TO OPS-KEY0
              START OPS-FILE KEY IS NOT LESS THAN OPS-KEY0
              PERFORM CHECK-STATUS
              PERFORM READ-ALL
           END-PERFORM
           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T1
           COMPUTE WS-US ROUNDED =
              (WS-T1 - WS-T0) * 10000 / (WS-COUNT * 3)
           MOVE WS-US TO WS-US-OUT
           DISPLAY "COBOL READ-NEXT-K0-US " FUNCTION TRIM(WS-US-OUT)

           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T0
           PERFORM VARYING WS-PASS FROM 1 BY 1 UNTIL WS-PASS > 3
              MOVE LOW-VALUES TO OPS-RECORD
              START OPS-FILE KEY IS NOT LESS THAN OPS-KEY4
              PERFORM CHECK-STATUS
              PERFORM READ-ALL
           END-PERFORM
           PERFORM TAKE-TIME
           MOVE WS-CLOCK TO WS-T1
           COMPUTE WS-US ROUNDED =
              (WS-T1 - WS-T0) * 10000 / (WS-COUNT * 3)
           MOVE WS-US TO WS-US-OUT
           DISPLAY "COBOL READ-NEXT-K4-US " FUNCTION TRIM(WS-US-OUT)
           CLOSE OPS-FILE
           MOVE 0 TO RETURN-CODE
           STOP RUN.

      *> Every record once, in the order of the key of the last START.
       READ-ALL.
           MOVE 0 TO WS-READ
           MOVE "N" TO WS-EOF
           PERFORM UNTIL WS-AT-END
              READ OPS-FILE NEXT RECORD
                 AT END SET WS-AT-END TO TRUE
                 NOT AT END ADD 1 TO WS-READ
              END-READ
           END-PERFORM
           IF WS-STATUS NOT = "10" OR WS-READ NOT = WS-COUNT
              MOVE WS-READ TO WS-COUNT-OUT
              DISPLAY "indexed_bench: READ NEXT found "
                 FUNCTION TRIM(WS-COUNT-OUT) " records, status "
                 WS-STATUS UPON SYSERR
              MOVE 1 TO RETURN-CODE
              STOP RUN
           END-IF.

      *> Hundredths of a second on a count that goes on across midnight.
       TAKE-TIME.
           MOVE FUNCTION CURRENT-DATE TO WS-NOW
           COMPUTE WS-CLOCK =
              ((FUNCTION INTEGER-OF-DATE(WS-NOW-DATE) * 86400
                + WS-NOW-HH * 3600 + WS-NOW-MM * 60 + WS-NOW-SS) * 100)
              + WS-NOW-CS.

       CHECK-STATUS.
           IF WS-STATUS NOT = "00"
              PERFORM FAIL
           END-IF.

       FAIL.
           DISPLAY "indexed_bench: file status " WS-STATUS UPON SYSERR
           MOVE 1 TO RETURN-CODE
           STOP RUN.

      *> Record WS-I - 1 of bench/ops_records.hpp into each row WS-I.
       MAKE-ROWS.
           MOVE "ANA   CARLOSMARIA JOSE  LUCIA PEDRO ELENA JAVIER"
              TO WS-FIRST-TABLE
           MOVE "GARCIA   LOPEZ    MARTINEZ SANCHEZ  PEREZ    GOMEZ    "
              TO WS-SURNAME-TABLE(1:54)
           MOVE "FERNANDEZRUIZ     " TO WS-SURNAME-TABLE(55:18)
           COMPUTE WS-BASE-DAY = FUNCTION INTEGER-OF-DATE(20240101)
           PERFORM VARYING WS-I FROM 1 BY 1 UNTIL WS-I > WS-COUNT
              PERFORM MAKE-RECORD
              MOVE WS-RECORD TO WS-ROW(WS-I)
           END-PERFORM.

       MAKE-RECORD.
           MOVE SPACES TO WS-RECORD
           COMPUTE WS-Q = WS-I - 1
           COMPUTE WS-BRANCH = 101 + FUNCTION MOD(WS-Q, 4)
           DIVIDE WS-Q BY 550 GIVING WS-DAY
           COMPUTE WS-DATE =
              FUNCTION DATE-OF-INTEGER(WS-BASE-DAY + WS-DAY)
           IF FUNCTION MOD(WS-Q, 5) < 3
              MOVE "840" TO WS-CURRENCY
           ELSE
              MOVE "978" TO WS-CURRENCY
           END-IF
           DIVIDE WS-Q BY 4 GIVING WS-R
           MOVE WS-TYPES(FUNCTION MOD(WS-R, 4) + 1:1) TO WS-TYPE
           COMPUTE WS-MOVEMENT = WS-R + 1
           COMPUTE WS-CUSTOMER = FUNCTION MOD(WS-Q * 7919, 25000) + 1
           COMPUTE WS-AMOUNT = FUNCTION MOD(WS-Q * 104729, 500000) + 100
           COMPUTE WS-CHANNEL = FUNCTION MOD(WS-Q, 2) + 1
           MOVE WS-BRANCH TO WS-ACCOUNT-BRANCH
           MOVE WS-CUSTOMER TO WS-ACCOUNT-CUSTOMER
           DIVIDE WS-CUSTOMER BY 8 GIVING WS-R
           STRING
              WS-FIRST-NAME(FUNCTION MOD(WS-CUSTOMER, 8) + 1)
                 DELIMITED BY SPACE
              " " DELIMITED BY SIZE
              WS-SURNAME(FUNCTION MOD(WS-R, 8) + 1)
                 DELIMITED BY SPACE
              INTO WS-NAME
           END-STRING
           COMPUTE WS-RATE =
              1000000000 + FUNCTION MOD(WS-Q * 31, 100000)
           COMPUTE WS-LOCAL-AMOUNT = WS-AMOUNT * 17
           COMPUTE WS-TELLER = FUNCTION MOD(WS-Q, 12) + 1
           COMPUTE WS-SECS = 28800 + FUNCTION MOD(WS-Q * 13, 32400)
           DIVIDE WS-SECS BY 3600 GIVING WS-HOURS REMAINDER WS-R
           DIVIDE WS-R BY 60 GIVING WS-MINUTES
           COMPUTE WS-SECONDS = FUNCTION MOD(WS-SECS, 60)
           MOVE "A" TO WS-STATE
           MOVE "OPER" TO WS-OPERATOR
           MOVE WS-TELLER TO WS-OPERATOR-TELLER.
