'use strict';

module.exports = {
  ...require('./devices'),
  ...require('./folders'),
  ...require('./modules'),
  ...require('./playback'),
  ...require('./scenario'),
};
