// The access modules' entry points, as a host or a test calls them directly. The module's own
// routines call them by name.
//
//   ZUVOAnn (common area, operation 5, record, status 7, key number 4, open mode 3)
//   ZUVOA02 (common area, operation 5, record 149, key-2 buffer 33, key-4 buffer 21, status 7,
//            key number 4, open mode 3)
#ifndef CAMBIO_MODULE_ACCESS_ACCESS_MODULES_HPP_
#define CAMBIO_MODULE_ACCESS_ACCESS_MODULES_HPP_

extern "C" {
int ZUVOA01(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA02(void* common, void* operation, void* record, void* key_2_buffer, void* key_4_buffer,
            void* status, void* key_number, void* open_mode);
int ZUVOA04(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA07(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA08(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA09(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA10(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA11(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA12(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
int ZUVOA13(void* common, void* operation, void* record, void* status, void* key_number,
            void* open_mode);
}

#endif  // CAMBIO_MODULE_ACCESS_ACCESS_MODULES_HPP_
