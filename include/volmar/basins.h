/* The basin-boundary file program: the office's basin definition cards to the
 * basin-boundary text file (latitude, west longitude) and that file to the
 * binary file of HRAP points, under <geo_data>/<wem_taz>. */
#ifndef VOLMAR_BASINS_H
#define VOLMAR_BASINS_H

#ifdef __cplusplus
extern "C" {
#endif

/* create_bas_bound [cards | ascii | text binary]: chooses the files from the
 * arguments and runs one or both stages; returns 0 or ends the process. */
int create_bas_bound_main(int argc, char** argv);

#ifdef __cplusplus
}
#endif

#endif
