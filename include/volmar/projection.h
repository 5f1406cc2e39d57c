/* Conformal conic map projections on a sphere or an ellipsoid: north and south
 * polar stereographic, Lambert conformal conic and Mercator, which differ only
 * in the cone constant gamma. A record is set up by an ellipsoid (mkGeoid or
 * useGeoid), the cone (stlmbr, with eqvlat for a secant cone) and the grid's
 * anchoring (stcm1p or stcm2p); then it converts between latitude/longitude
 * (degrees, east positive) and grid coordinates and gives grid sizes (km per
 * grid unit). The vector, curvature and earth-axis operations at the end work
 * on a finished record. No routine keeps state of its own. */
#ifndef VOLMAR_PROJECTION_H
#define VOLMAR_PROJECTION_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  double arad;      /* semi-major axis, km */
  double brad;      /* semi-minor axis, km */
  double eccen;     /* eccentricity, 0 for a sphere */
  double gamma;     /* cone constant: 1 north polar, -1 south polar, 0 Mercator */
  double reflon;    /* reference longitude, degrees */
  double x0, y0;    /* grid coordinates of the normalized plane's origin */
  double crotate;   /* cosine and sine of the grid's rotation */
  double srotate;
  double gridszeq;  /* km per grid unit where the map scale is 1 */
  double npwarn;    /* radial function at latitudes 89 and -89 */
  double spwarn;
} maparam;

/* How an ellipsoid is given: semi-major axis and inverse flattening, semi-major
 * axis and eccentricity, both axes, semi-minor axis and eccentricity; TST tests
 * the values already in the record. */
typedef enum { AF = 0, AE = 1, AB = 2, BE = 3, TST = 4 } GspecType;

typedef struct {
  const char* name;
  GspecType t;
  double arg1;
  double arg2;
} GeoidData;

int mkGeoid(maparam* stcprm, GspecType t, double arg1, double arg2);
int useGeoid(maparam* stcprm, const char* name);
void lsGeoid(void);
int stlmbr(maparam* stcprm, double tnglat, double reflon);
double eqvlat(maparam* stcprm, double lat1, double lat2);
void stcm1p(maparam* stcprm, double x1, double y1, double xlat1, double xlong1, double xlatg, double xlong,
            double gridsz, double orient);
void stcm2p(maparam* stcprm, double x1, double y1, double xlat1, double xlong1, double x2, double y2,
            double xlat2, double xlong2);
void cll2xy(const maparam* stcprm, double lat, double longit, double* x, double* y);
void cxy2ll(const maparam* stcprm, double x, double y, double* lat, double* longit);
void cnllxy(const maparam* stcprm, double lat, double longit, double* xi, double* eta);
void cnxyll(const maparam* stcprm, double xi, double eta, double* lat, double* longit);
double cgszll(const maparam* stcprm, double lat, double longit);
double cgszxy(const maparam* stcprm, double x, double y);
double cl2ymr(const maparam* stcprm, double lat);
double cymr2l(const maparam* stcprm, double ymerc);
void cmr2sc(const maparam* stcprm, double ymerc, double* sinlat, double* coslat);
double cperiodic(double value, double begin, double end);
double log1pabovera(double a, double b);
double gszlim(double eccen, double slat, double gamma);

/* Vectors between earth orientation (east, north) and grid orientation; the
 * "w" forms take components in a longitude-tied frame beyond latitude +-89. */
void cc2gll(const maparam* stcprm, double lat, double longit, double ue, double vn, double* ug, double* vg);
void cg2cll(const maparam* stcprm, double lat, double longit, double ug, double vg, double* ue, double* vn);
void cw2gll(const maparam* stcprm, double lat, double longit, double ue, double vn, double* ug, double* vg);
void cg2wll(const maparam* stcprm, double lat, double longit, double ug, double vg, double* ue, double* vn);
void cc2gxy(const maparam* stcprm, double x, double y, double ue, double vn, double* ug, double* vg);
void cg2cxy(const maparam* stcprm, double x, double y, double ug, double vg, double* ue, double* vn);
void cw2gxy(const maparam* stcprm, double x, double y, double ue, double vn, double* ug, double* vg);
void cg2wxy(const maparam* stcprm, double x, double y, double ug, double vg, double* ue, double* vn);
/* Curvature vector of the grid, per km. */
void ccrvll(const maparam* stcprm, double lat, double longit, double* gx, double* gy);
void ccrvxy(const maparam* stcprm, double x, double y, double* gx, double* gy);
/* Unit vector of the earth's axis in the local frame (grid x, grid y, vertical). */
void cpolll(const maparam* stcprm, double lat, double longit, double* enx, double* eny, double* enz);
void cpolxy(const maparam* stcprm, double x, double y, double* enx, double* eny, double* enz);

#ifdef __cplusplus
}
#endif

#endif
