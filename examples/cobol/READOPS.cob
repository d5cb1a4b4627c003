      * READOPS: the operations of a branch read back through the
      * module's access module ZUVOA02, by key 0 (branch, date,
      * currency, type), as a bank's own COBOL program reads them.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. READOPS.
       DATA DIVISION.
       WORKING-STORAGE SECTION.
       COPY "COMMAREA.cpy".
       COPY "EXCHAMT.cpy".
       01  KEY-2-BUFFER               PIC X(33).
       01  KEY-4-BUFFER               PIC X(21).
       01  ACCESS-OPERATION           PIC X(5).
       01  ACCESS-STATUS              PIC X(7).
       01  KEY-NUMBER                 PIC X(4) VALUE "0000".
       01  OPEN-MODE                  PIC X(3) VALUE "000".
       01  SHOWN-AMOUNT               PIC -(13)9.99.
       01  SHOWN-RATE                 PIC -(10)9.99999.
       01  SHOWN-LOCAL                PIC -(13)9.99.
       PROCEDURE DIVISION.
           MOVE SPACES TO CA-COMMON-AREA
           MOVE "COBOL001" TO CA-STATION-ID
           MOVE "0001" TO CA-BRANCH-CODE
           ACCEPT CA-BUSINESS-DATE FROM DATE YYYYMMDD
           MOVE "1" TO CA-RUN-MODE
           MOVE 101 TO CA-USER-CODE
           MOVE 1 TO CA-AUDIT-CODE
           MOVE "COBOL001" TO CA-AUDIT-ID
           MOVE "0" TO CA-ERROR-FLAG
           MOVE 0 TO CA-RECORD-MANAGER-ARG-8 CA-RECORD-MANAGER-ARG-9
           MOVE "N" TO CA-CREATE-DELEGATE-FLAG CA-FATAL-REPORT-FLAG
                       CA-TEXT-COPY-SWITCH
           MOVE "C" TO CA-TEXT-DRIVE
           MOVE SPACES TO EA-EXCHANGE-AMOUNTS
           MOVE "0001" TO EA-OPERATION-BRANCH
           MOVE "00009" TO ACCESS-OPERATION
           PERFORM UNTIL 1 = 0
               CALL "ZUVOA02" USING CA-COMMON-AREA ACCESS-OPERATION
                   EA-EXCHANGE-AMOUNTS KEY-2-BUFFER KEY-4-BUFFER
                   ACCESS-STATUS KEY-NUMBER OPEN-MODE
               IF ACCESS-STATUS NOT = "0000000"
                   EXIT PERFORM
               END-IF
               IF EA-OPERATION-BRANCH NOT = "0001"
                   EXIT PERFORM
               END-IF
               MOVE EA-FOREIGN-AMOUNT TO SHOWN-AMOUNT
               MOVE EA-EXCHANGE-RATE TO SHOWN-RATE
               MOVE EA-LOCAL-AMOUNT TO SHOWN-LOCAL
               DISPLAY EA-OPERATION-DATE " " EA-TRANSACTION-NUMBER " "
                   EA-OPERATION-TYPE " " EA-CURRENCY-CODE " "
                   FUNCTION TRIM(SHOWN-AMOUNT) " "
                   FUNCTION TRIM(SHOWN-RATE) " "
                   FUNCTION TRIM(SHOWN-LOCAL) " "
                   EA-OPERATION-STATE " "
                   FUNCTION TRIM(EA-CUSTOMER-NAME)
               MOVE "00006" TO ACCESS-OPERATION
           END-PERFORM
           MOVE "00001" TO ACCESS-OPERATION
           CALL "ZUVOA02" USING CA-COMMON-AREA ACCESS-OPERATION
               EA-EXCHANGE-AMOUNTS KEY-2-BUFFER KEY-4-BUFFER
               ACCESS-STATUS KEY-NUMBER OPEN-MODE
           STOP RUN.
