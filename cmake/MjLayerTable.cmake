# The layers, bottom up: each folder under src/, its library target, and the folders it uses.
# A target links exactly the targets of the folders it uses, and its files may include headers
# of those folders and of its own only: what a dependency uses is not inherited, so a folder
# lists everything it includes. A folder may use only folders listed above it, which keeps the
# graph free of cycles. The README's layer table repeats this one; the layer check fails when
# they differ, on any include of a folder that is not in the list, and on a use that none of the
# folder's files includes (a use kept on purpose is named in mj_layer_keep, with its reason).
#
#        folder           target              uses
mj_layer(core             mj_core)
mj_layer(wire             mj_wire             USES core)
mj_layer(util             mj_util)
mj_layer(engine           mj_engine)
mj_layer(engine/headless  mj_engine_headless  USES engine)
mj_layer(engine/sdl       mj_engine_sdl       USES engine core)
mj_layer(components       mj_components       USES engine)
mj_layer(identity         mj_identity         USES core)
mj_layer(net              mj_net              USES wire core)
mj_layer(protocol         mj_protocol         USES wire)
mj_layer(rules            mj_rules            USES protocol)
mj_layer(app              mj_app              USES rules protocol wire engine core)
mj_layer(services         mj_services         USES app identity engine)
mj_layer(table/overlays   mj_overlays         USES app protocol rules engine core)
mj_layer(table            mj_table
         USES table/overlays app net protocol rules wire components engine util)
mj_layer(scenes           mj_scenes
         USES table table/overlays services app net protocol rules wire components engine util)
# The game server's layers, under server/ (headers included as "server/<folder>/X.h").
mj_layer(server/session   mj_server_session   USES wire core)
mj_layer(server/metrics   mj_server_metrics)
mj_layer(server/store     mj_server_store     USES rules core)
mj_layer(server/accounts  mj_server_accounts  USES server/store identity core)
mj_layer(server/lobby     mj_server_lobby     USES server/store protocol)
mj_layer(server/bettable  mj_server_bettable  USES server/store core)
mj_layer(server/tournament mj_server_tournament USES server/store protocol)
mj_layer(server/operator  mj_server_operator  USES protocol wire core)
mj_layer(server/web       mj_server_web       USES core)
mj_layer(server/rules     mj_server_rules     USES rules protocol core)
mj_layer(server/table     mj_server_table     USES server/rules rules protocol wire core)
mj_layer(server/bots      mj_server_bots      USES server/table server/rules protocol wire)
