// ZUVOR11, the transfer-file merge (transfer_merge.cpp tells what it does):
//   ZUVOR11 (common area, a second parameter not used)
#ifndef CAMBIO_MODULE_ACCESS_TRANSFER_MERGE_HPP_
#define CAMBIO_MODULE_ACCESS_TRANSFER_MERGE_HPP_

extern "C" int ZUVOR11(void* common, void* unused);

#endif  // CAMBIO_MODULE_ACCESS_TRANSFER_MERGE_HPP_
