'use strict';

module.exports = { ...require('./folders'), ...require('./modules'), ...require('./scenario') };
