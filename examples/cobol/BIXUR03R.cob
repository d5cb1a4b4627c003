      * BIXUR03r written by the bank in COBOL: its own money-laundering
      * check, which the module calls by name in place of the reference
      * host's once the counter program has registered it with the
      * run-time (POSTBUY does so when asked). It refuses an operation
      * whose local amount is above 5,000.00 and tells the teller why.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. "BIXUR03r".
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       01  THRESHOLD                  PIC S9(13)V9(2) VALUE 5000.00.
       01  SHOWN-AMOUNT               PIC -(13)9.99.
       LINKAGE SECTION.
       COPY "COMMAREA.cpy".
       COPY "OPCONTXT.cpy".
       PROCEDURE DIVISION USING CA-COMMON-AREA OC-OPERATION-CONTEXT.
           IF OC-CONTEXT-AMOUNT > THRESHOLD
               MOVE OC-CONTEXT-AMOUNT TO SHOWN-AMOUNT
               DISPLAY "BIXUR03r of the bank: "
                   FUNCTION TRIM(SHOWN-AMOUNT)
                   " is above the bank's own threshold"
               MOVE "1" TO CA-ERROR-FLAG
           ELSE
               MOVE "0" TO CA-ERROR-FLAG
           END-IF
           GOBACK.
