// Where the gallery's API lives and the bounds its server keeps (a title's, a name's and a reason's
// most code points, a board's largest side), filled in when the site is built from the server's own
// sources, so that no page writes a bound of the server's again; and where this browser keeps the
// games on their way to the gallery (gallery-outbox.js).
export const galleryAddress = "@CORVEL_GALLERY_API@";
export const galleryBounds = Object.freeze({
  title: @CORVEL_GALLERY_TITLE_MOST@,
  name: @CORVEL_GALLERY_NAME_MOST@,
  reason: @CORVEL_GALLERY_REASON_MOST@,
  side: @CORVEL_GALLERY_MAX_SIDE@,
});
export const galleryOutboxKey = "corvel-gallery-outbox";
