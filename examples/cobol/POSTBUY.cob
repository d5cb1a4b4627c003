      * POSTBUY: a purchase of foreign currency posted from a bank's
      * own COBOL counter program through the module's ZUVOR02, as the
      * counter hands it over: the operation context, the movement,
      * the currency, the accounting rate of the day (read through the
      * host's GLIRA16), the account file, the amounts and the rate.
      * Arguments: transaction number, currency code, foreign amount,
      * rate, document type, document number, customer's name, and
      * the business date YYYYMMDD (today when it is left out), then
      * any of: OWN-AML to have the module call the bank's own
      * BIXUR03r, REVERSE to reverse the purchase once it is posted,
      * REPORT to run the day's position report at the end. Every
      * operation is posted in one transaction of the record manager,
      * kept or undone whole by the host's error flag, and gets its
      * voucher through ZUVOR08 once it is kept.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. POSTBUY.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY "COMMAREA.cpy".
       COPY "OPCONTXT.cpy".
       COPY "EXCHMOVE.cpy".
       COPY "EXCHAMT.cpy".
       COPY "ACCTRATE.cpy".
       COPY "RATEREC.cpy".
       COPY "REPPARMS.cpy".
      * The host's currency table record is longer than the module's.
       01  CURRENCY-AREA.
           05  CURRENCY-BRANCH        PIC X(4).
           05  CURRENCY-CODE          PIC 9(3).
           05  CURRENCY-NAME          PIC X(20).
           05  CURRENCY-SYMBOL        PIC X(3).
           05  FILLER                 PIC X(34).
       01  ACCOUNT-FILE               PIC X(461).
       01  KEY-2-BUFFER               PIC X(33).
       01  KEY-4-BUFFER               PIC X(21).
       01  READ-MODE                  PIC X(3) VALUE "000".
       01  ACCESS-OPERATION           PIC X(5).
       01  ACCESS-STATUS              PIC X(7).
       01  KEY-NUMBER                 PIC X(4) VALUE "0000".
       01  OPEN-MODE                  PIC X(3) VALUE "00r".
       01  ARGUMENT-TRANSACTION       PIC X(6).
       01  ARGUMENT-CURRENCY          PIC X(3).
       01  ARGUMENT-AMOUNT            PIC X(20).
       01  ARGUMENT-RATE              PIC X(20).
       01  ARGUMENT-DOCUMENT-TYPE     PIC X(2).
       01  ARGUMENT-DOCUMENT          PIC X(10).
       01  ARGUMENT-CUSTOMER          PIC X(30).
       01  ARGUMENT-DATE              PIC X(8) VALUE SPACES.
       01  ARGUMENT-WORD              PIC X(8) VALUE SPACES.
       01  WANTS-OWN-CHECK            PIC X VALUE "N".
       01  WANTS-REVERSAL             PIC X VALUE "N".
       01  WANTS-REPORT               PIC X VALUE "N".
       01  PURCHASE-TRANSACTION       PIC X(6).
       01  OWN-CHECK                  USAGE PROGRAM-POINTER.
       01  OWN-CHECK-NAME             PIC X(9) VALUE Z"BIXUR03r".
       01  REGISTERED                 PIC S9(9) COMP-5.
       01  FOREIGN-AMOUNT             PIC S9(13)V9(2).
       01  RATE                       PIC S9(10)V9(5).
       01  LOCAL-AMOUNT               PIC S9(13)V9(2).
      * The record manager's entry RECMGR, for the posting's
      * transaction: Begin (19), End (20) and Abort (21) name no file.
       01  RM-OPERATION               PIC S9(4) COMP-5.
       01  RM-STATUS                  PIC S9(4) COMP-5.
       01  RM-SHOWN-STATUS            PIC 9(4).
       01  RM-POSITION-BLOCK          PIC X(128) VALUE LOW-VALUES.
       01  RM-DATA                    PIC X VALUE SPACE.
       01  RM-DATA-LENGTH             PIC S9(4) COMP-5 VALUE 0.
       01  RM-KEY                     PIC X(44) VALUE SPACES.
       01  RM-KEY-NUMBER              PIC S9(4) COMP-5 VALUE 0.
       PROCEDURE DIVISION.
           ACCEPT ARGUMENT-TRANSACTION FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-CURRENCY FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-AMOUNT FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-RATE FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-DOCUMENT-TYPE FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-DOCUMENT FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-CUSTOMER FROM ARGUMENT-VALUE
           ACCEPT ARGUMENT-DATE FROM ARGUMENT-VALUE
           PERFORM 3 TIMES
               MOVE SPACES TO ARGUMENT-WORD
               ACCEPT ARGUMENT-WORD FROM ARGUMENT-VALUE
               EVALUATE ARGUMENT-WORD
                   WHEN "OWN-AML" MOVE "Y" TO WANTS-OWN-CHECK
                   WHEN "REVERSE" MOVE "Y" TO WANTS-REVERSAL
                   WHEN "REPORT" MOVE "Y" TO WANTS-REPORT
               END-EVALUATE
           END-PERFORM
      * The bank's own money-laundering check in place of the host's:
      * registered routines come first when the module calls by name.
           IF WANTS-OWN-CHECK = "Y"
               SET OWN-CHECK TO ENTRY "BIXUR03r"
               CALL "rt_register" USING BY REFERENCE OWN-CHECK-NAME
                   BY VALUE OWN-CHECK RETURNING REGISTERED
           END-IF
           COMPUTE FOREIGN-AMOUNT = FUNCTION NUMVAL(ARGUMENT-AMOUNT)
           COMPUTE RATE = FUNCTION NUMVAL(ARGUMENT-RATE)
           COMPUTE LOCAL-AMOUNT = FOREIGN-AMOUNT * RATE

      * The counter's session, as the host's own counter starts it.
           MOVE SPACES TO CA-COMMON-AREA
           MOVE "CAJA0001" TO CA-STATION-ID
           MOVE "0001" TO CA-BRANCH-CODE
           IF ARGUMENT-DATE = SPACES
               ACCEPT CA-BUSINESS-DATE FROM DATE YYYYMMDD
           ELSE
               MOVE ARGUMENT-DATE TO CA-BUSINESS-DATE
           END-IF
           MOVE "1" TO CA-RUN-MODE
           MOVE 101 TO CA-USER-CODE
           MOVE 1 TO CA-AUDIT-CODE
           MOVE "CAJA0001" TO CA-AUDIT-ID
           MOVE "0" TO CA-ERROR-FLAG
           MOVE "20000000000" TO CA-INSTITUTION-RUC
           MOVE "BANCO DE DEMOSTRACION" TO CA-INSTITUTION-NAME
           MOVE "S/." TO CA-LOCAL-CURRENCY-SYMBOL
           MOVE "SOLES" TO CA-LOCAL-CURRENCY-NAME
           MOVE "BANCO DE DEMOSTRACION" TO CA-POSTING-CONTEXT(1:44)
           MOVE "AGENCIA CENTRAL" TO CA-POSTING-CONTEXT(45:44)
           MOVE 0 TO CA-RECORD-MANAGER-ARG-8 CA-RECORD-MANAGER-ARG-9
           MOVE "N" TO CA-CREATE-DELEGATE-FLAG CA-FATAL-REPORT-FLAG
                       CA-TEXT-COPY-SWITCH
           MOVE "C" TO CA-TEXT-DRIVE
           MOVE 66 TO CA-PAGE-LENGTH CA-WIDE-PAGE-LENGTH
           MOVE 60 TO CA-PAGE-LINES CA-WIDE-PAGE-LINES
           MOVE 44 TO CA-NARROW-PAGE-LENGTH
           MOVE 40 TO CA-NARROW-PAGE-LINES

           MOVE SPACES TO OC-OPERATION-CONTEXT
           MOVE ARGUMENT-TRANSACTION TO OC-TRANSACTION-NUMBER
           MOVE 0 TO OC-CONTEXT-NUMBER
           MOVE 1 TO OC-BOX-NUMBER
           MOVE "FX1" TO OC-CONTEXT-POSTING-CODE
           MOVE "CAJERA MARTA" TO OC-TELLER-NAME
           MOVE LOCAL-AMOUNT TO OC-CONTEXT-AMOUNT
           MOVE "FXC" TO OC-CONTEXT-CODE
           STRING "REF" ARGUMENT-TRANSACTION DELIMITED BY SIZE
               INTO OC-CONTEXT-REFERENCE

           MOVE SPACES TO EM-EXCHANGE-MOVEMENT
           MOVE "0001" TO EM-OPERATION-BRANCH
           MOVE 10001 TO EM-MOVEMENT-CODE
           MOVE "COMPRA DE DIVISAS" TO EM-OPERATION-DESCRIPTION
           MOVE 10 TO EM-MOVEMENT-GROUP
           MOVE 1 TO EM-OPERATION-TYPE
           MOVE "S" TO EM-VOUCHER-FLAG
           STRING "F" ARGUMENT-TRANSACTION DELIMITED BY SIZE
               INTO EM-HEADER-REFERENCE
           MOVE "3" TO EM-CASH-BALANCE-FLAG

           MOVE SPACES TO CURRENCY-AREA
           MOVE "0001" TO CURRENCY-BRANCH
           MOVE ARGUMENT-CURRENCY TO CURRENCY-CODE
           MOVE "DOLAR AMERICANO" TO CURRENCY-NAME
           MOVE "US$" TO CURRENCY-SYMBOL

      * The accounting rate of the day, as the host's accounting has it.
           MOVE SPACES TO AR-ACCOUNTING-RATE-RECORD
           MOVE "0001" TO AR-BRANCH-CODE
           MOVE ARGUMENT-CURRENCY TO AR-CURRENCY
           MOVE "00005" TO ACCESS-OPERATION
           MOVE "0000000" TO ACCESS-STATUS
           CALL "GLIRA16" USING CA-COMMON-AREA ACCESS-OPERATION
               AR-ACCOUNTING-RATE-RECORD ACCESS-STATUS KEY-NUMBER
               OPEN-MODE

           MOVE SPACES TO EA-EXCHANGE-AMOUNTS
           MOVE "0001" TO EA-OPERATION-BRANCH
           MOVE CA-BUSINESS-DATE TO EA-OPERATION-DATE
           MOVE ARGUMENT-CURRENCY TO EA-CURRENCY-CODE
           MOVE 1 TO EA-OPERATION-TYPE
           MOVE 0 TO EA-MOVEMENT-NUMBER
           MOVE FOREIGN-AMOUNT TO EA-FOREIGN-AMOUNT
           MOVE 0 TO EA-EXCHANGE-RATE
           MOVE LOCAL-AMOUNT TO EA-LOCAL-AMOUNT
           MOVE ARGUMENT-DOCUMENT-TYPE TO EA-DOCUMENT-TYPE
           MOVE ARGUMENT-DOCUMENT TO EA-DOCUMENT-NUMBER
           MOVE ARGUMENT-CUSTOMER TO EA-CUSTOMER-NAME
           MOVE ARGUMENT-TRANSACTION TO EA-TRANSACTION-NUMBER

           MOVE SPACES TO RR-RATE-RECORD
           MOVE RATE TO RR-EXCHANGE-RATE
           MOVE SPACES TO ACCOUNT-FILE

           PERFORM POST-AND-PRINT
           IF CA-ERROR-FLAG NOT = "0"
               STOP RUN
           END-IF

      * The reversal names the purchase by its date and transaction:
      * the amounts carry them, the context the purchase's date as
      * YYMMDD, the movement the reversal's code and type.
           IF WANTS-REVERSAL = "Y"
               MOVE ARGUMENT-TRANSACTION TO PURCHASE-TRANSACTION
               ADD 1 TO OC-TRANSACTION-NUMBER
               MOVE OC-TRANSACTION-NUMBER TO ARGUMENT-TRANSACTION
               MOVE CA-BUSINESS-DATE(3:6) TO OC-CONTEXT-NUMBER
               MOVE LOCAL-AMOUNT TO OC-CONTEXT-AMOUNT
               MOVE SPACES TO OC-CONTEXT-REFERENCE
               STRING "REF" ARGUMENT-TRANSACTION DELIMITED BY SIZE
                   INTO OC-CONTEXT-REFERENCE
               MOVE 10005 TO EM-MOVEMENT-CODE
               MOVE "EXTORNO DE COMPRA" TO EM-OPERATION-DESCRIPTION
               MOVE 5 TO EM-OPERATION-TYPE
               MOVE SPACES TO EM-HEADER-REFERENCE
               STRING "F" ARGUMENT-TRANSACTION DELIMITED BY SIZE
                   INTO EM-HEADER-REFERENCE
               MOVE 5 TO EA-OPERATION-TYPE
               MOVE 0 TO EA-MOVEMENT-NUMBER EA-EXCHANGE-RATE
               MOVE FOREIGN-AMOUNT TO EA-FOREIGN-AMOUNT
               MOVE LOCAL-AMOUNT TO EA-LOCAL-AMOUNT
               MOVE PURCHASE-TRANSACTION TO EA-TRANSACTION-NUMBER
               MOVE RATE TO RR-EXCHANGE-RATE
               PERFORM POST-AND-PRINT
           END-IF

      * The purchase as the operations file holds it now, read back
      * through ZUVOA02 by key 0 from the branch, date and currency.
           MOVE SPACES TO EA-EXCHANGE-AMOUNTS
           MOVE "0001" TO EA-OPERATION-BRANCH
           MOVE CA-BUSINESS-DATE TO EA-OPERATION-DATE
           MOVE ARGUMENT-CURRENCY TO EA-CURRENCY-CODE
           MOVE "00009" TO ACCESS-OPERATION
           PERFORM UNTIL 1 = 0
               CALL "ZUVOA02" USING CA-COMMON-AREA ACCESS-OPERATION
                   EA-EXCHANGE-AMOUNTS KEY-2-BUFFER KEY-4-BUFFER
                   ACCESS-STATUS KEY-NUMBER READ-MODE
               IF ACCESS-STATUS NOT = "0000000"
                   EXIT PERFORM
               END-IF
               IF EA-TRANSACTION-NUMBER = OC-TRANSACTION-NUMBER
                   OR EA-TRANSACTION-NUMBER = PURCHASE-TRANSACTION
                   DISPLAY "on file " EA-TRANSACTION-NUMBER
                       " state " EA-OPERATION-STATE
               END-IF
               MOVE "00006" TO ACCESS-OPERATION
           END-PERFORM
           MOVE "00001" TO ACCESS-OPERATION
           CALL "ZUVOA02" USING CA-COMMON-AREA ACCESS-OPERATION
               EA-EXCHANGE-AMOUNTS KEY-2-BUFFER KEY-4-BUFFER
               ACCESS-STATUS KEY-NUMBER READ-MODE

           IF WANTS-REPORT = "Y"
               MOVE "S" TO RP-PERIOD-SUMMARY-SWITCH
                           RP-INTERNAL-OPERATIONS-SWITCH
               MOVE CA-BUSINESS-DATE TO RP-FROM-DATE RP-TO-DATE
               MOVE "POSICION DE CAMBIO" TO CA-AUDIT-TEXT
               CALL "ZUVOT02A" USING CA-COMMON-AREA
                   RP-PERIOD-SUMMARY-SWITCH
                   RP-INTERNAL-OPERATIONS-SWITCH
                   RP-FROM-DATE RP-TO-DATE
               DISPLAY "position report of " RP-FROM-DATE
           END-IF
           STOP RUN.

      * Posts the operation through ZUVOR02 in one transaction of the
      * record manager: what the posting wrote is kept (End) when the
      * host's error flag says it went through, and undone whole
      * (Abort) when it does not, so a refused or failed posting leaves
      * nothing of it in any file. The voucher is printed once it is
      * kept.
       POST-AND-PRINT.
           MOVE 19 TO RM-OPERATION
           PERFORM CALL-RECORD-MANAGER
           IF RM-STATUS NOT = 0
               MOVE RM-STATUS TO RM-SHOWN-STATUS
               DISPLAY "not posted " ARGUMENT-TRANSACTION
                   ": Begin Transaction answered " RM-SHOWN-STATUS
               MOVE "1" TO CA-ERROR-FLAG
               MOVE 1 TO RETURN-CODE
               EXIT PARAGRAPH
           END-IF
           MOVE "0" TO CA-ERROR-FLAG
           CALL "ZUVOR02" USING CA-COMMON-AREA OC-OPERATION-CONTEXT
               EM-EXCHANGE-MOVEMENT CURRENCY-AREA
               AR-ACCOUNTING-RATE-RECORD ACCOUNT-FILE
               EA-EXCHANGE-AMOUNTS RR-RATE-RECORD
           IF CA-ERROR-FLAG = "0"
               MOVE 20 TO RM-OPERATION
           ELSE
               MOVE 21 TO RM-OPERATION
           END-IF
           PERFORM CALL-RECORD-MANAGER
           MOVE RM-STATUS TO RM-SHOWN-STATUS
           EVALUATE TRUE
               WHEN CA-ERROR-FLAG NOT = "0"
                   DISPLAY "not posted " ARGUMENT-TRANSACTION
                       ": the host's error flag is set; nothing was"
                       " stored"
                   MOVE 1 TO RETURN-CODE
               WHEN RM-STATUS NOT = 0
                   DISPLAY "not posted " ARGUMENT-TRANSACTION
                       ": End Transaction answered " RM-SHOWN-STATUS
                   MOVE "1" TO CA-ERROR-FLAG
                   MOVE 1 TO RETURN-CODE
               WHEN OTHER
                   DISPLAY "posted " ARGUMENT-TRANSACTION
                   CALL "ZUVOR08" USING CA-COMMON-AREA
                       OC-OPERATION-CONTEXT EM-EXCHANGE-MOVEMENT
                       CURRENCY-AREA EA-EXCHANGE-AMOUNTS
           END-EVALUATE.

      * One call of RECMGR that names no file.
       CALL-RECORD-MANAGER.
           MOVE 0 TO RM-STATUS
           CALL "RECMGR" USING RM-OPERATION RM-STATUS
               RM-POSITION-BLOCK RM-DATA RM-DATA-LENGTH RM-KEY
               RM-KEY-NUMBER CA-RECORD-MANAGER-ARG-8
               CA-RECORD-MANAGER-ARG-9.
