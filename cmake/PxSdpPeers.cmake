# The SDP parsers of other projects, each optional and found through
# pkg-config: GStreamer's GstSDPMessage (gstreamer-sdp-1.0), GNU oSIP
# (libosip2) and Sofia-SIP (sofia-sip-ua). The benchmarks measure against
# them and the receiver tests hand them what the writer writes. For each one
# found, PX_GST_SDP_FOUND, PX_OSIP_FOUND or PX_SOFIA_FOUND is set and the
# target PkgConfig::PX_GST_SDP, PkgConfig::PX_OSIP or PkgConfig::PX_SOFIA made
# in the calling directory.
macro(px_find_sdp_peers)
  find_package(PkgConfig QUIET)
  if(PkgConfig_FOUND)
    pkg_check_modules(PX_GST_SDP QUIET IMPORTED_TARGET gstreamer-sdp-1.0)
    pkg_check_modules(PX_OSIP QUIET IMPORTED_TARGET libosip2)
    pkg_check_modules(PX_SOFIA QUIET IMPORTED_TARGET sofia-sip-ua)
  endif()
endmacro()
