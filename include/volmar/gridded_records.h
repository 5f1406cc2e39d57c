/* Records of the GRIB reader and the grid code: the decoder's section arrays
 * and buffers (IS_dataType), the metadata of one decoded field (grib_MetaData)
 * with its product, grid and attribute sub-records, and one parsed weather
 * string (UglyStringType).
 *
 * Times in seconds since 1970-01-01 00:00 UTC are 64-bit: the reader accepts
 * years up to 2100. Owned texts and arrays are C heap (malloc/free).
 *
 * Grids the reader returns are arrays of doubles in scan order 0100: x fastest,
 * then y northward; the cell of the 1-based point (x, y) is element
 * (x - 1) + (y - 1) * Nx, whatever the message's own scan mode (gds.scan) says. */
#ifndef VOLMAR_GRIDDED_RECORDS_H
#define VOLMAR_GRIDDED_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The decoder's section arrays and the reader's message and value buffers.
 * Buffers only grow (contents kept) until IS_Free. */
typedef struct {
  int32_t ns[8];     /* element counts of the section arrays */
  int32_t* is[8];    /* IS0..IS7, indexed by octet within the section */
  int32_t nd2x3;     /* element count of iain and ib */
  int32_t* iain;     /* decoded values in message scan order: 32-bit reals or integers */
  int32_t* ib;       /* bitmap, 1 = value present */
  int32_t nidat;     /* element count of idat */
  int32_t* idat;     /* local-use integer groups */
  int32_t nrdat;     /* element count of rdat */
  float* rdat;       /* local-use real groups */
  int32_t* ipack;    /* the current message as 32-bit words */
  int32_t ipackLen;  /* capacity of ipack in words */
  int32_t nd5;       /* words of ipack handed to the decoder */
} IS_dataType;

void IS_Init(IS_dataType* IS);
void IS_Free(IS_dataType* IS);

/* One parsed weather string: up to five words. */
typedef struct {
  uint8_t numValid;      /* words parsed */
  uint8_t wx[5];         /* rows of the weather-type table */
  uint8_t cover[5];      /* rows of the coverage table */
  uint8_t intens[5];     /* rows of the intensity table */
  uint8_t vis[5];        /* visibility in 1/32 statute mile, 255 none */
  uint8_t f_or[5];       /* 1 when the word carried "OR" or "MX" */
  uint8_t attrib[5][5];  /* attribute rows per word, in the order written */
  uint8_t minVis;        /* smallest visibility of the words */
  uint8_t f_valid;       /* 1 valid, 0 "<Invalid>"; the reader adds 2 for strings a cell uses */
  int32_t validIndex;    /* number among the strings the grid uses, or -1 */
  char* english[5];      /* English rendering of each word (owned) */
  uint8_t wx_inten[5];   /* weather number * 5 + intensity number - 4, 0 without weather */
  int32_t HazCode[5];    /* sorted attribute numbers read as decimal digits */
  int32_t SimpleCode;    /* simple weather code of the whole string */
  char* errors;          /* error texts of the parse (owned), null when none */
} UglyStringType;

/* Product definition of an edition-1 record. */
typedef struct {
  uint8_t mstrVersion;  /* parameter table version */
  uint8_t center;
  uint8_t subcenter;
  uint8_t genProcess;
  uint8_t cat;          /* parameter number */
  uint8_t gridID;
  uint8_t levelType;
  int32_t levelVal;
  int64_t refTime;
  int64_t P1;
  int64_t P2;
  int64_t validTime;
  uint8_t timeRange;
  int32_t Average;
  uint8_t numberMissing;
} pdsG1Type;

typedef struct {
  int32_t value;
  int8_t factor;
} ScaleType;

typedef struct {
  uint8_t processID;
  uint8_t incrType;
  uint8_t timeRangeUnit;
  int32_t lenTime;
  uint8_t incrUnit;
  int32_t timeIncr;
} sect4_IntervalType;

typedef struct {
  uint16_t series;
  uint16_t numbers;
  uint8_t instType;
  ScaleType centWaveNum;
} sect4_BandType;

typedef struct {
  uint16_t templat;
  uint8_t cat;
  uint8_t subcat;
  uint8_t genProcess;
  uint8_t bgGenID;
  uint8_t genID;
  uint8_t f_validCutOff;
  int32_t cutOff;          /* seconds of observation cut-off */
  double foreSec;          /* forecast time in seconds */
  uint8_t fstSurfType;
  double fstSurfValue;
  uint8_t fstSurfScale;    /* 255: value missing */
  uint8_t sndSurfType;
  double sndSurfValue;
  uint8_t sndSurfScale;
  int64_t validTime;
  uint8_t typeEnsemble;
  uint8_t perturbNum;
  uint8_t numberFcsts;
  uint8_t derivedVadi;
  uint8_t numInterval;
  int32_t numMissing;
  sect4_IntervalType* Interval;  /* numInterval entries (owned) */
  uint8_t numBands;
  sect4_BandType* bands;         /* numBands entries (owned) */
  uint8_t foreProbNum;
  uint8_t numForeProbs;
  uint8_t probType;
  ScaleType lowerLimit;
  ScaleType upperLimit;
} sect4_type;

typedef struct {
  char** data;            /* dataLen weather strings (owned) */
  int32_t dataLen;
  int32_t maxLen;         /* longest string length plus one */
  UglyStringType* ugly;   /* dataLen parsed strings (owned) */
  int32_t maxEng[5];      /* per word position, the longest English rendering */
} sect2_WxType;

typedef struct {
  double* data;           /* owned */
  int32_t dataLen;
} sect2_UnknownType;

enum { GS2_NONE = 0, GS2_WXTYPE = 1, GS2_UNKNOWN = 2 };

typedef struct {
  sect2_WxType wx;
  sect2_UnknownType unknown;
  uint8_t ptrType;        /* GS2_NONE, GS2_WXTYPE or GS2_UNKNOWN */
} sect2_type;

/* Product definition of an edition-2 record. */
typedef struct {
  uint8_t prodType;       /* discipline */
  uint16_t center;
  uint16_t subcenter;
  uint8_t mstrVersion;
  uint8_t lclVersion;
  uint8_t sigTime;
  int64_t refTime;
  uint8_t operStatus;
  uint8_t dataType;
  uint8_t f_sect2;        /* 1 when the field has a local-use section */
  int32_t sect2NumGroups;
  sect2_type sect2;
  sect4_type sect4;
} pdsG2Type;

/* Grid definition, both editions. */
typedef struct {
  int32_t numPts;
  uint8_t projType;       /* 0 lat/lon, 10 Mercator, 20 polar stereographic, 30 Lambert */
  uint8_t f_sphere;
  double majEarth;        /* km */
  double minEarth;        /* km */
  int32_t Nx;
  int32_t Ny;
  double lat1;
  double lon1;
  double orientLon;
  double Dx;              /* metres for projected grids, degrees for lat/lon grids */
  double Dy;
  double meshLat;
  uint8_t resFlag;
  uint8_t center;         /* 128: south pole on the projection plane */
  uint8_t scan;
  double lat2;
  double lon2;
  double scaleLat1;
  double scaleLat2;
  double southLat;
  double southLon;
  double poleLat;
  double poleLon;
  double stretchFactor;
  int32_t f_typeLatLon;
  double angleRotate;
} gdsType;

typedef struct {
  int32_t packType;
  float refVal;
  int16_t ESF;
  int16_t DSF;
  uint8_t fieldType;      /* 0 real values, otherwise integers */
  uint8_t f_maxmin;
  double min;
  double max;
  uint8_t missManage;     /* 0 none, 1 primary, 2 primary and secondary */
  double missPrim;
  double missSec;
  int32_t numMissing;
} gridAttribType;

typedef struct {
  uint8_t GribVersion;
  char wfo[5];
  pdsG1Type pds1;
  pdsG2Type pds2;
  gdsType gds;
  gridAttribType gridAttrib;
  char* element;
  char* comment;
  char* unitName;
  int32_t convert;
  char* shortFstLevel;
  char* longFstLevel;
  char refTime[20];       /* "%Y%m%d%H%M" UTC */
  char validTime[20];
  int32_t deltTime;       /* seconds */
} grib_MetaData;

#ifdef __cplusplus
}
#endif

#endif
